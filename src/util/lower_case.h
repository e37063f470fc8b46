#ifndef TWINNOW_UTIL_LOWER_CASE_H_
#define TWINNOW_UTIL_LOWER_CASE_H_

#include <string>
#include <string_view>

namespace twinnow {

// Lower-cases UTF-16 text code unit by code unit with a fixed table (ASCII, Latin-1, Latin
// Extended-A, Greek, Cyrillic), the same on every platform. The result has the same length.
std::u16string lowerCase(std::u16string_view text);

}  // namespace twinnow

#endif  // TWINNOW_UTIL_LOWER_CASE_H_
