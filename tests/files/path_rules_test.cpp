#include "files/path_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "util/utf8.h"

namespace twinnow {
namespace {

const PathRules kNt(PathFamily::kNt);
const PathRules kWin9x(PathFamily::kWin9x);
const PathRules kPosix(PathFamily::kPosix);

// One text through every rule, once per family: what each family makes of it.
struct RuleCase {
  const PathRules& rules;
  std::u16string text;
  std::u16string longForm;
  std::u16string plainForm;
  std::u16string withSeparator;
  std::u16string withoutSeparator;
  std::u16string rootPrefix;
};

TEST(PathRulesTest, EachFamilysFormsAndSeparators) {
  const RuleCase cases[] = {
      // A drive folder: only NT gives it the long-path form.
      {kNt, u"C:\\data", u"\\\\?\\C:\\data", u"C:\\data", u"C:\\data\\", u"C:\\data",
       u"\\\\?\\C:\\data\\"},
      {kWin9x, u"C:\\data", u"C:\\data", u"C:\\data", u"C:\\data\\", u"C:\\data", u"C:\\data\\"},
      {kPosix, u"/data", u"/data", u"/data", u"/data/", u"/data", u"/data/"},
      // A network share: "\\?\UNC" in place of the first "\" on NT.
      {kNt, u"\\\\srv\\share", u"\\\\?\\UNC\\srv\\share", u"\\\\srv\\share", u"\\\\srv\\share\\",
       u"\\\\srv\\share", u"\\\\?\\UNC\\srv\\share\\"},
      {kWin9x, u"\\\\srv\\share", u"\\\\srv\\share", u"\\\\srv\\share", u"\\\\srv\\share\\",
       u"\\\\srv\\share", u"\\\\srv\\share\\"},
      // Already long: kept, and made plain again on NT only.
      {kNt, u"\\\\?\\C:\\x\\", u"\\\\?\\C:\\x\\", u"C:\\x\\", u"\\\\?\\C:\\x\\", u"\\\\?\\C:\\x",
       u"\\\\?\\C:\\x\\"},
      {kWin9x, u"\\\\?\\C:\\x\\", u"\\\\?\\C:\\x\\", u"\\\\?\\C:\\x\\", u"\\\\?\\C:\\x\\",
       u"\\\\?\\C:\\x", u"\\\\?\\C:\\x\\"},
      // On Windows a "/" in the text makes "/" the separator added; on POSIX "\" is part of
      // a name, so a "/" still follows it and only a "/" is cut.
      {kNt, u"C:/data", u"\\\\?\\C:/data", u"C:/data", u"C:/data/", u"C:/data", u"\\\\?\\C:/data/"},
      {kPosix, u"/a\\", u"/a\\", u"/a\\", u"/a\\/", u"/a\\", u"/a\\/"},
      {kPosix, u"/a/", u"/a/", u"/a/", u"/a/", u"/a", u"/a/"},
      // The empty text: no long form, and no root prefix, as it names no folder.
      {kNt, u"", u"", u"", u"\\", u"", u""},
      {kWin9x, u"", u"", u"", u"\\", u"", u""},
      {kPosix, u"", u"", u"", u"/", u"", u""},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.text) + " family " +
                 std::to_string(static_cast<int>(c.rules.family())));
    EXPECT_EQ(c.rules.longForm(c.text), c.longForm);
    EXPECT_EQ(c.rules.plainForm(c.text), c.plainForm);
    EXPECT_EQ(c.rules.addSeparator(c.text), c.withSeparator);
    EXPECT_EQ(c.rules.cutSeparator(c.text), c.withoutSeparator);
    EXPECT_EQ(c.rules.rootPrefix(c.text), c.rootPrefix);
  }
}

TEST(PathRulesTest, SeparatorLongFormAndCaseByFamily) {
  const struct {
    const PathRules& rules;
    char16_t separator;
    bool usesLongForm;
    bool caseBlind;
  } cases[] = {
      {kNt, u'\\', true, true},
      {kWin9x, u'\\', false, true},
      {kPosix, u'/', false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rules.family()));
    EXPECT_EQ(c.rules.separator(), c.separator);
    EXPECT_EQ(c.rules.usesLongForm(), c.usesLongForm);
    EXPECT_EQ(c.rules.caseBlindNames(), c.caseBlind);
    EXPECT_EQ(c.rules.keepsEntryCase(), !c.caseBlind);
  }
}

TEST(PathRulesTest, TheLastSeparatorIsTheFamilys) {
  const std::u16string mixed = u"/a/b\\c";
  EXPECT_EQ(kNt.lastSeparator(mixed), 4u);
  EXPECT_EQ(kWin9x.lastSeparator(mixed), 4u);
  // On POSIX "\\" is part of the name "b\\c".
  EXPECT_EQ(kPosix.lastSeparator(mixed), 2u);
  EXPECT_EQ(kNt.lastSeparator(u"name"), std::u16string::npos);
  EXPECT_EQ(kPosix.lastSeparator(u"a\\b"), std::u16string::npos);
}

}  // namespace
}  // namespace twinnow
