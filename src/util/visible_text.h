#ifndef TWINNOW_UTIL_VISIBLE_TEXT_H_
#define TWINNOW_UTIL_VISIBLE_TEXT_H_

#include <string>
#include <string_view>

namespace twinnow {

// `text` for showing to the user, every control character made a visible symbol of one unit:
// C0 controls (U+0000 to U+001F) as their control pictures (U+2400 + code: LF is U+240A), DEL
// as U+2421, and C1 controls (U+0080 to U+009F), which have no pictures, as U+FFFD. A name
// holding LF then shows as one row, and CR or ESC do nothing to what is shown. The stored text
// is never changed: only what is drawn.
std::u16string visibleText(std::u16string_view text);

}  // namespace twinnow

#endif  // TWINNOW_UTIL_VISIBLE_TEXT_H_
