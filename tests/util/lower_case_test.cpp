#include "util/lower_case.h"

#include <gtest/gtest.h>

#include <string>

namespace twinnow {
namespace {

TEST(LowerCaseTest, MapsUnicodeSimpleLowerCase) {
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
      {u"\u0178\u0130\u0131\u0149", u"\u00ff\u0069\u0131\u0149"},  // simple mapping of İ: i
      {u"\u0391\u03a3\u03a9\u0386\u038f\u03aa", u"\u03b1\u03c3\u03c9\u03ac\u03ce\u03ca"},
      {u"\u0401\u0410\u042f\u0404\u0462\u04c1\u04d0",
       u"\u0451\u0430\u044f\u0454\u0463\u04c2\u04d1"},
      // Latin Extended-B: Romanian comma-below letters, digraphs in their upper and title forms.
      {u"\u0218\u021a\u0243\u0187\u01cd\u01de", u"\u0219\u021b\u0180\u0188\u01ce\u01df"},
      {u"\u01c4\u01c5\u01c6\u01c7\u01c8\u01ca\u01cb\u01f1\u01f2",
       u"\u01c6\u01c6\u01c6\u01c9\u01c9\u01cc\u01cc\u01f3\u01f3"},
      {u"\u023a\u023e\u0220", u"\u2c65\u2c66\u019e"},  // lower case outside the block
      {u"\u1e00\u1e9e\u2126\u212a\u212b", u"\u1e01\u00df\u03c9\u006b\u00e5"},
      {u"\u0531\u0556", u"\u0561\u0586"},              // Armenian
      {u"\u10a0\u10c5\u1c90", u"\u2d00\u2d25\u10d0"},  // Georgian Asomtavruli, Mtavruli
      {u"\u13a0\u2160\u24b6", u"\uab70\u2170\u24d0"},  // Cherokee, Roman numeral, circled
      {u"\uff21\uff3a\uff41", u"\uff41\uff5a\uff41"},  // fullwidth
      // Without a simple mapping: digits, CJK, ligatures, lower case only, Turkish dotless i.
      {u"09\u4e2d\ufb00\u0131\u0561\u2d00", u"09\u4e2d\ufb00\u0131\u0561\u2d00"},
      // Surrogates stay as they are: a Deseret capital (U+10400) and lone halves.
      {u"\U00010400\xdc80\xd801", u"\U00010400\xdc80\xd801"},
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
