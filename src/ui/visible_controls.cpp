#include "ui/visible_controls.h"

#include <algorithm>

#include "util/utf8.h"

namespace twinnow {

namespace {

// C0, DEL, C1, the line and paragraph separators, which break a row as LF does, and the
// bidirectional controls.
bool isControl(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidiControl(c);
}

}  // namespace

bool holdsControls(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), isControl);
}

std::u16string withVisibleControls(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  for (const char16_t c : text) {
    if (c < 0x20) {
      shown += static_cast<char16_t>(0x2400 + c);
    } else if (c == 0x7F) {
      shown += u'\u2421';
    } else if (isControl(c)) {  // no picture
      shown += u'\uFFFD';
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace twinnow
