#include "frontend/visible_controls.h"

#include <gtest/gtest.h>

namespace twinnow {
namespace {

TEST(VisibleControlsTest, ControlCharactersBecomeVisibleAndTheRestStays) {
  const struct {
    std::u16string raw;
    std::u16string shown;
  } cases[] = {
      {u"/home/me/a.txt", u"/home/me/a.txt"},
      {u"/a\nb", u"/a\u240Ab"},                      // LF: one row
      {u"/a\rb", u"/a\u240Db"},                      // CR: not invisible
      {std::u16string(u"/\0x", 3), u"/\u2400x"},     // NUL
      {u"/\x1b[31mred", u"/\u241B[31mred"},          // ESC: no escape sequence
      {u"/\x1f\x20", u"/\u241F "},                   // the last C0, then a blank
      {u"/del\x7f", u"/del\u2421"},                  // DEL
      {u"/\x80\x85\x9f", u"/\uFFFD\uFFFD\uFFFD"},    // C1 controls
      {u"/a\u2028b\u2029", u"/a\uFFFDb\uFFFD"},      // line and paragraph separators
      {u"/\xa0\u00e9\u2400", u"/\xa0\u00e9\u2400"},  // NBSP, é and a picture itself stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withVisibleControls(c.raw), c.shown);
    EXPECT_EQ(holdsControls(c.raw), c.raw != c.shown);
  }
}

}  // namespace
}  // namespace twinnow
