#ifndef TWINNOW_UTIL_MATCH_PATTERN_H_
#define TWINNOW_UTIL_MATCH_PATTERN_H_

#include <string_view>

namespace twinnow {

// Whole-text wildcard match by character code (UTF-16 code unit, letter case significant):
// "*" any run, also none; "?" one character; "#" one digit "0" to "9"; "[list]" one character
// in the list, "[!list]" one character not in it; a list holds single characters and ranges
// "a-z" (inclusive, lower bound first). Every other character matches itself.
//
// Patterns that users may type but no caller relies on, with their fixed meaning:
// - A "[" with no "]" after it is an ordinary character, and so is a "]" outside a list.
// - A list ends at the first "]" after "[" (or "[!"): "]" can never be inside a list, and
//   "[]" is the empty list, which matches no character ("[!]" then matches any one).
// - A range given high to low ("[z-a]") holds no character.
// - A "-" that does not stand between two characters of the list ("[-a]", "[a-]",
//   "[a-c-e]" after the range) is the character "-" itself.
// - A "!" other than first in the list, and a "[" inside a list, are ordinary characters.
// No pattern is an error. Iterative with constant extra memory; time at most proportional to
// text length times pattern length, so long texts and many "*" are safe.
bool matchPattern(std::u16string_view text, std::u16string_view pattern);

}  // namespace twinnow

#endif  // TWINNOW_UTIL_MATCH_PATTERN_H_
