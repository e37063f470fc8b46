#ifndef TWINNOW_UTIL_PATH_HELPERS_H_
#define TWINNOW_UTIL_PATH_HELPERS_H_

#include <string>

namespace twinnow {

// On the NT family, puts a path into long-path form: "\\?\" before it, or "\\?\UNC" for a
// "\\server" path. Unchanged for the empty text, a text already behind "\\?\", and whenever
// `bIsNT` is false.
std::u16string toLongPath(const std::u16string& text, bool bIsNT);
// Undoes toLongPath on the NT family; identity when `bIsNT` is false.
std::u16string fromLongPath(const std::u16string& text, bool bIsNT);

// Appends a separator unless the text already ends in one: "/" when the text holds a "/",
// else "\".
std::u16string addSlash(const std::u16string& text);
// Removes one trailing "\" or "/".
std::u16string cutSlash(const std::u16string& text);
// The text up to its first NUL.
std::u16string cutNul(const std::u16string& text);

}  // namespace twinnow

#endif  // TWINNOW_UTIL_PATH_HELPERS_H_
