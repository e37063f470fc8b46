#ifndef TWINNOW_UTIL_LOWER_CASE_H_
#define TWINNOW_UTIL_LOWER_CASE_H_

#include <string>
#include <string_view>

namespace twinnow {

// Lower-cases UTF-16 text code unit by code unit with Unicode's simple lower-case mappings of
// the Basic Multilingual Plane (a table built by scripts/gen_lower_case.py), the same on every
// platform. Surrogates, paired or lone, stay as they are, so characters beyond the BMP keep
// their case, as under Windows' own per-code-unit case rules; patterns and paths pass through
// this one function, so they always agree. The result has the same length.
std::u16string lowerCase(std::u16string_view text);

}  // namespace twinnow

#endif  // TWINNOW_UTIL_LOWER_CASE_H_
