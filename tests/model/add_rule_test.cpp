/*
 * Feeds one text at a time to a folder list and checks both the returned decision and the list
 * afterwards. The parameterized test builds a fresh list for each case, so no case sees another's
 * entries. Between them the cases pin down how a text is folded before it is looked up and stored:
 * lower case for Windows paths and for patterns with + or -, and a separator cut from the end
 * unless the path is a bare root or network head or the text is an exclude pattern.
 */
#include "model/add_rule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "model/folder_list.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

// For kAppend `stored` is the form that joins the list, for kPresent the entry already in it: with
// "c:\data" listed, adding "C:\Data\" must answer kPresent and "c:\data".
struct AddCase {
  const char* name;
  bool posix;
  std::vector<const char*> existing;
  const char* text;
  AddOutcome outcome;
  const char* stored;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddRuleTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddRuleTest, DecidesLikeTheAddCommand) {
  const AddCase& c = GetParam();
  std::vector<std::u16string> existing;
  for (const char* entry : c.existing) existing.push_back(u16(entry));
  // The last check expects these entries back unchanged, so a case writes them in the form the
  // list holds.
  FolderList list;
  list.assign(existing);

  const PathRules rules(c.posix ? PathFamily::kPosix : PathFamily::kNt);
  // The text goes in unfolded, and the rules decide what counts as a separator: Windows cuts
  // "c:\a\" to "c:\a", while POSIX keeps "/x/a\" because the backslash belongs to the name.
  const AddDecision decision = list.add(u16(c.text), rules);

  EXPECT_EQ(decision.outcome, c.outcome);
  std::vector<std::u16string> after = existing;
  // Empty text yields no entry, so there is nothing to compare for kNothing.
  if (c.outcome != AddOutcome::kNothing) {
    EXPECT_EQ(decision.entry, u16(c.stored));
  }
  // Only an append changes the list.
  if (c.outcome == AddOutcome::kAppend) after.push_back(u16(c.stored));
  // Comparing the whole list also checks that a new entry goes to the end and that kPresent adds
  // no duplicate.
  EXPECT_EQ(list.entries(), after);
}

constexpr bool kWin = false;
constexpr bool kPosix = true;

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRuleTest,
    ::testing::Values(
        AddCase{"WinPresentAfterFolding",
                kWin,
                {"c:\\data"},
                "C:\\Data\\",
                AddOutcome::kPresent,
                "c:\\data"},
        AddCase{
            "WinNewFolder", kWin, {"c:\\data"}, "C:\\Other\\", AddOutcome::kAppend, "c:\\other"},
        AddCase{"ExcludeKeepsSeparator", kWin, {}, "-*\\Temp\\", AddOutcome::kAppend, "-*\\temp\\"},
        AddCase{"IncludeLosesSeparator", kWin, {}, "+*\\temp\\", AddOutcome::kAppend, "+*\\temp"},
        AddCase{"IncludeUpperCase", kPosix, {}, "+*.JPG", AddOutcome::kAppend, "+*.jpg"},
        AddCase{
            "PosixExcludeLowerCased", kPosix, {}, "-*/Cache/", AddOutcome::kAppend, "-*/cache/"},
        AddCase{"PosixFolderKeepsCase",
                kPosix,
                {"/home/Ann/data"},
                "/home/Ann/Data/",
                AddOutcome::kAppend,
                "/home/Ann/Data"},
        AddCase{"PosixPresentExactly",
                kPosix,
                {"/home/Ann/data"},
                "/home/Ann/data/",
                AddOutcome::kPresent,
                "/home/Ann/data"},
        AddCase{"WinDriveRootStays", kWin, {}, "C:\\", AddOutcome::kAppend, "c:\\"},
        AddCase{"WinDriveRootSlash", kWin, {}, "d:/", AddOutcome::kAppend, "d:/"},
        AddCase{
            "WinLongPathRootStays", kWin, {}, "\\\\?\\C:\\", AddOutcome::kAppend, "\\\\?\\c:\\"},
        AddCase{"WinDriveRootWithBlanks", kWin, {}, "  c:\\", AddOutcome::kAppend, "  c:\\"},
        AddCase{"WinDriveFolderCut", kWin, {}, "c:\\a\\", AddOutcome::kAppend, "c:\\a"},
        AddCase{"WinBareDriveUnchanged", kWin, {}, "c:", AddOutcome::kAppend, "c:"},
        AddCase{"WinBackslashRootStays", kWin, {}, "\\", AddOutcome::kAppend, "\\"},
        AddCase{"WinNetworkHeadStays", kWin, {}, "\\\\", AddOutcome::kAppend, "\\\\"},
        AddCase{"WinShareCut", kWin, {}, "\\\\Srv\\Share\\", AddOutcome::kAppend, "\\\\srv\\share"},
        AddCase{"PosixRootStays", kPosix, {}, "/", AddOutcome::kAppend, "/"},
        AddCase{"PosixRootPresent", kPosix, {"/"}, "/", AddOutcome::kPresent, "/"},
        AddCase{"IncludeOfSeparatorIsCut", kPosix, {}, "+/", AddOutcome::kAppend, "+"},
        AddCase{"PosixBackslashBelongsToName", kPosix, {}, "/x/a\\", AddOutcome::kAppend, "/x/a\\"},
        AddCase{
            "PosixSlashAfterBackslashCut", kPosix, {}, "/x/a\\/", AddOutcome::kAppend, "/x/a\\"},
        AddCase{"PosixIncludeKeepsBackslash", kPosix, {}, "+*\\", AddOutcome::kAppend, "+*\\"},
        AddCase{"BlanksAreAnEntry", kWin, {}, "   ", AddOutcome::kAppend, "   "},
        AddCase{"EmptyDoesNothing", kWin, {"c:\\data"}, "", AddOutcome::kNothing, ""}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twinnow
