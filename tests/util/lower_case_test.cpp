#include "util/lower_case.h"

#include <gtest/gtest.h>

#include <string>

namespace twinnow {
namespace {

TEST(LowerCaseTest, MapsEachCoveredScript) {
  const struct {
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {u"", u""},
      {u"C:\\Windows\\WIN.INI", u"c:\\windows\\win.ini"},
      {u"[A-Z]@`{", u"[a-z]@`{"},
      {u"\u00c4\u00d6\u00dc\u00de\u00c0", u"\u00e4\u00f6\u00fc\u00fe\u00e0"},
      {u"\u00d7\u00df\u00ff\u00b5", u"\u00d7\u00df\u00ff\u00b5"},  // no letter, or no capital
      {u"\u0100\u0139\u0141\u0152\u0160\u017d", u"\u0101\u013a\u0142\u0153\u0161\u017e"},
      {u"\u0178\u0130\u0131\u0149", u"\u00ff\u0069\u0131\u0149"},
      {u"\u0391\u03a3\u03a9\u0386\u038f\u03aa", u"\u03b1\u03c3\u03c9\u03ac\u03ce\u03ca"},
      {u"\u0401\u0410\u042f\u0404\u0462\u04c1\u04d0",
       u"\u0451\u0430\u044f\u0454\u0463\u04c2\u04d1"},
      {u"\u1e00\uff21\U0001F600", u"\u1e00\uff21\U0001F600"},  // beyond the table: unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(lowerCase(c.text), c.expected);
}

// Lower-casing twice must change nothing: no entry may map to a capital.
TEST(LowerCaseTest, IsIdempotentOnEveryCodeUnit) {
  std::u16string all(0x10000, u'\0');
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = static_cast<char16_t>(c);
  const std::u16string once = lowerCase(all);
  ASSERT_EQ(once.size(), all.size());
  EXPECT_EQ(lowerCase(once), once);
}

}  // namespace
}  // namespace twinnow
