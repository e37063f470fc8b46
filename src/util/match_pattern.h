#ifndef TWINNOW_UTIL_MATCH_PATTERN_H_
#define TWINNOW_UTIL_MATCH_PATTERN_H_

#include <string_view>

namespace twinnow {

// Whole-text wildcard match by character code: "*" any run, "?" one character, "#" one digit,
// "[list]" and "[!list]" with single characters and ranges. Linear in memory and never
// recursive, so long texts and many "*" are safe.
bool matchPattern(std::u16string_view text, std::u16string_view pattern);

}  // namespace twinnow

#endif  // TWINNOW_UTIL_MATCH_PATTERN_H_
