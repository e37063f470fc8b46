/*
 * Checks that a text is broken only where a line exceeds the width: after the last separator or
 * blank that still fits, or else at the edge.
 */
#include "ui/long_lines.h"

#include <gtest/gtest.h>

#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// Every code unit one unit wide.
int units(std::u16string_view text) { return static_cast<int>(text.size()); }

TEST(WrapLongLinesTest, BreaksOnlyLinesWiderThanTheWidthAtSeparatorsBlanksOrTheEdge) {
  struct Case {
    const char* name;
    std::u16string text;
    int width;
    std::u16string wrapped;
  };
  const Case cases[] = {
      {"fits", u"a/b/c", 5, u"a/b/c"},
      {"after separators", u"ab/cd\\ef/gh", 6, u"ab/cd\\|ef/gh"},
      {"after blanks", u"one two three", 8, u"one two |three"},
      {"an unbroken run at the edge", u"abcdefghij", 4, u"abcd|efgh|ij"},
      {"a name wider than a line", u"ab/cdefgh", 4, u"ab/|cdef|gh"},
      {"own line ends kept", u"abcdef\rab\r\nabcdef\nx", 4, u"abcd|ef\rab\r\nabcd|ef\nx"},
      {"empty lines kept", u"\r\rab", 1, u"\r\ra|b"},
      {"a surrogate pair stays whole", u"ab\U0001F600cd", 3, u"ab|\U0001F600c|d"},
  };
  for (const Case& c : cases) {
    // Since units counts code units, a surrogate pair measures two: at width 3, "ab" and the pair
    // would make four, so the break falls before the pair, which then fills a line with "c".
    EXPECT_EQ(wrapLongLines(c.text, u"|", c.width, units), c.wrapped) << c.name;
  }
}

}  // namespace
}  // namespace twinnow::testing
