#ifndef TWINNOW_UI_VISIBLE_CONTROLS_H_
#define TWINNOW_UI_VISIBLE_CONTROLS_H_

#include <string>
#include <string_view>

namespace twinnow {

// `text` as a list row shows it: every control character as a visible symbol of one unit, so
// that a name holding LF stays one row and a CR or ESC in it can be seen. C0 controls become
// their control pictures (U+2400 + code: LF is U+240A), DEL becomes U+2421, and a C1 control
// (U+0080 to U+009F), which has no picture, becomes U+FFFD, as do the line and paragraph
// separators U+2028 and U+2029, which would break the row too, and the bidirectional controls
// (isBidiControl), which would make the row read as another name. Everything else is kept. The
// stored text, the log and the item data keep the raw text; only the shown row changes.
std::u16string withVisibleControls(std::u16string_view text);

// False when withVisibleControls would return `text` unchanged.
bool holdsControls(std::u16string_view text);

}  // namespace twinnow

#endif  // TWINNOW_UI_VISIBLE_CONTROLS_H_
