/*
 * Replaces control characters unit for unit in a copy, so the length and every position stay the
 * same.
 */
#include "util/visible_text.h"

namespace twinnow {

std::u16string visibleText(std::u16string_view text) {
  std::u16string shown(text);
  for (char16_t& c : shown) {
    if (c < 0x20) {
      c = static_cast<char16_t>(0x2400 + c);
    } else if (c == 0x7F) {
      c = u'\u2421';
    } else if (c >= 0x80 && c <= 0x9F) {
      c = u'\uFFFD';
    }
  }
  return shown;
}

}  // namespace twinnow
