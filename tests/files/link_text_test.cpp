#include "files/link_text.h"

#include <gtest/gtest.h>

#include "util/utf8.h"

namespace twinnow {
namespace {

struct LinkTextCase {
  const char* name;
  PathFamily family;
  const char* link;
  const char* target;
  const char* text;
};

void PrintTo(const LinkTextCase& c, std::ostream* os) { *os << c.name; }

class LinkTextTest : public ::testing::TestWithParam<LinkTextCase> {};

TEST_P(LinkTextTest, LeadsFromTheLinksFolderToTheTarget) {
  const LinkTextCase& c = GetParam();
  EXPECT_EQ(utf16ToUtf8(
                relativeLinkText(PathRules(c.family), utf8ToUtf16(c.link), utf8ToUtf16(c.target))),
            c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTextTest,
    ::testing::Values(
        LinkTextCase{"Sibling", PathFamily::kPosix, "/t/b/q", "/t/a/p", "../a/p"},
        LinkTextCase{"SameFolder", PathFamily::kPosix, "/t/b/q", "/t/b/p", "p"},
        LinkTextCase{"Below", PathFamily::kPosix, "/t/q", "/t/s/u/p", "s/u/p"},
        LinkTextCase{"Above", PathFamily::kPosix, "/t/s/u/q", "/t/p", "../../p"},
        LinkTextCase{"OnlyTheTopInCommon", PathFamily::kPosix, "/x/q", "/y/p", "../y/p"},
        LinkTextCase{"AtTheTop", PathFamily::kPosix, "/q", "/p", "p"},
        // A folder named as the target's file is no common folder.
        LinkTextCase{"TargetNamedAsTheFolder", PathFamily::kPosix, "/t/p/q", "/t/p", "../p"},
        LinkTextCase{"PrefixOfANameIsNoCommonFolder", PathFamily::kPosix, "/t/ab/q", "/t/a/p",
                     "../a/p"},
        // On POSIX "\" is a character of a name, and letter case counts.
        LinkTextCase{"BackslashInAName", PathFamily::kPosix, "/t/a\\b/q", "/t/a\\b/p", "p"},
        LinkTextCase{"CaseCounts", PathFamily::kPosix, "/t/A/q", "/t/a/p", "../a/p"},
        LinkTextCase{"Drive", PathFamily::kNt, "C:\\t\\b\\q", "C:\\t\\a\\p", "..\\a\\p"},
        LinkTextCase{"DriveLetterCaseBlind", PathFamily::kNt, "c:\\T\\b\\q", "C:\\t\\a\\p",
                     "..\\a\\p"},
        LinkTextCase{"OtherDrive", PathFamily::kNt, "C:\\t\\q", "D:\\t\\p", "D:\\t\\p"},
        LinkTextCase{"Share", PathFamily::kNt, "\\\\srv\\sh\\b\\q", "\\\\srv\\sh\\a\\p",
                     "..\\a\\p"},
        LinkTextCase{"OtherShare", PathFamily::kNt, "\\\\srv\\one\\q", "\\\\srv\\two\\p",
                     "\\\\srv\\two\\p"},
        LinkTextCase{"ShareAndDrive", PathFamily::kNt, "\\\\srv\\sh\\q", "C:\\p", "C:\\p"}),
    [](const ::testing::TestParamInfo<LinkTextCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace twinnow
