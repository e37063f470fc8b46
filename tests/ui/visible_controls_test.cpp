#include "ui/visible_controls.h"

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
      // Bidirectional controls: "biditxt.exe" on screen is no name of the list.
      {u"/bidi\u202Eexe.txt", u"/bidi\uFFFDexe.txt"},
      {u"/\u202A\u202B\u202C\u202D", u"/\uFFFD\uFFFD\uFFFD\uFFFD"},  // embeddings, overrides
      {u"/\u2066\u2067\u2068\u2069", u"/\uFFFD\uFFFD\uFFFD\uFFFD"},  // isolates
      {u"/\u200E\u200F\u061C", u"/\uFFFD\uFFFD\uFFFD"},              // the marks
      // Their neighbours stay: Arabic semicolon, ZWJ, hyphenation point, NNBSP, U+2065, U+206A.
      {u"/\u061B\u200D\u2027\u202F\u2065\u206A", u"/\u061B\u200D\u2027\u202F\u2065\u206A"},
      {u"/\u05D0\u05D1", u"/\u05D0\u05D1"},  // Hebrew letters themselves stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withVisibleControls(c.raw), c.shown);
    EXPECT_EQ(holdsControls(c.raw), c.raw != c.shown);
  }
}

}  // namespace
}  // namespace twinnow
