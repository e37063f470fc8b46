#ifndef TWINNOW_UI_LONG_LINES_H_
#define TWINNOW_UI_LONG_LINES_H_

#include <functional>
#include <string>
#include <string_view>

namespace twinnow {

// The width of a text as a toolkit draws it, in its own units.
using MeasureText = std::function<int(std::u16string_view)>;

// Breaks every line of `text` that is wider than `width`: after a "/", "\\" or blank where one
// fits, else where the width runs out, with `lineBreak` between the pieces. A long path in a
// message box then shows whole, its file's name included, where the box would otherwise cut it at
// its edge or grow past the screen. The text's own line ends (CR, LF, CR LF) stay as they are, and
// only breaks are added.
std::u16string wrapLongLines(std::u16string_view text, std::u16string_view lineBreak, int width,
                             const MeasureText& measure);

}  // namespace twinnow

#endif  // TWINNOW_UI_LONG_LINES_H_
