// Path normalisation against the real Windows current folders, drives and environment.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "files/path_normalize.h"
#include "search/startup.h"
#include "util/path_helpers.h"
#include "windows/family_fixture.h"

namespace twinnow::testing {
namespace {

// Each test runs with the temporary folder as the current folder, and expected paths are built
// from dir(), the drive and the program's own folder, so nothing depends on one machine's layout.
class WindowsPathTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // Read before the switch below, since TearDown needs the earlier folder to go back to.
    saved_ = getCurDir(fs_);
    ASSERT_TRUE(setCurDir(fs_, dir()));
  }
  // The temporary folder cannot be removed while it is the current folder.
  void TearDown() override {
    setCurDir(fs_, saved_);
    FamilyTest::TearDown();
  }

  // With dir() "C:\t\x", drive() is "C:" and tail() is "\t\x"; tests put another drive letter
  // before tail().
  std::u16string drive() const { return dir().substr(0, 2); }
  // The rest of the temporary folder after its drive, beginning with "\".
  std::u16string tail() const { return dir().substr(2); }
  // The cut falls before the last backslash, so the result has none at its end and callers add
  // their own.
  std::u16string programFolder() {
    const std::u16string exe = platform_.moduleFileName();
    return exe.substr(0, exe.rfind(u'\\'));
  }
  std::u16string longForm(const std::u16string& plain) const { return toLongPath(plain, nt()); }

  std::u16string saved_;
};

TEST_P(WindowsPathTest, ResolvesAgainstTheCurrentFolderAndItsDrive) {
  const std::u16string d = dir();
  struct Case {
    std::u16string input;
    std::u16string plain;
  };
  std::u16string climb;
  for (int i = 0; i < 40; ++i) climb += u"..\\";
  // An ending backslash matters: empty input and a bare drive yield the folder with one, "."
  // yields it without, and "x\" keeps its own.
  const std::vector<Case> cases = {
      {u"", d + u"\\"},
      {u"sub", d + u"\\sub"},
      {u"sub\\..\\other\\.\\x\\", d + u"\\other\\x\\"},
      {u"a\\\\b", d + u"\\a\\b"},
      {u".", d},
      {u"\\", drive() + u"\\"},
      {u"\\top\\..\\first", drive() + u"\\first"},
      {climb + u"up", drive() + u"\\up"},
      {drive(), d + u"\\"},
      {drive() + u"sub", d + u"\\sub"},
      // A lower-case drive letter names the same drive.
      {std::u16string(1, static_cast<char16_t>(drive()[0] | 0x20)) + u":sub",
       std::u16string(1, static_cast<char16_t>(drive()[0] | 0x20)) + u":" + tail() + u"\\sub"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(normalizePath(fs_, cases[i].input), longForm(cases[i].plain));
    // Resolving must leave the current folder alone, also for drive-relative input. getCurDir ends
    // in a backslash, dir() does not.
    EXPECT_EQ(getCurDir(fs_), d + u"\\");
  }
}

TEST_P(WindowsPathTest, ADriveRelativeEntryUsesThatDrivesOwnCurrentFolder) {
  const std::u16string other = programFolder();
  if (other.substr(0, 2) == drive()) GTEST_SKIP() << "needs a second drive";
  const std::u16string otherDrive = other.substr(0, 2);
  // The remembered folder of another drive lives in the "=X:" variable, as a shell sets it.
  ASSERT_TRUE(setEnv(fs_, u"=" + otherDrive, other));
  EXPECT_EQ(normalizePath(fs_, otherDrive), longForm(other + u"\\"));
  EXPECT_EQ(normalizePath(fs_, otherDrive + u"aamd532.dll"), longForm(other + u"\\aamd532.dll"));
  // With "D:\a\b" remembered, "D:..\x" becomes "D:\a\x".
  EXPECT_EQ(normalizePath(fs_, otherDrive + u"..\\x"),
            longForm(other.substr(0, other.rfind(u'\\')) + u"\\x"));
  EXPECT_EQ(getCurDir(fs_), dir() + u"\\");
}

TEST_P(WindowsPathTest, AMissingDriveKeepsTheCurrentFoldersRest) {
  const DWORD drives = GetLogicalDrives();
  char16_t letter = 0;
  // Bit 0 stands for A, so this searches from Z (25) down to D (3) and stops at the first free
  // letter.
  for (int i = 25; i >= 3 && letter == 0; --i) {
    if ((drives & (1u << i)) == 0) letter = static_cast<char16_t>(u'A' + i);
  }
  if (letter == 0) GTEST_SKIP() << "every drive letter is in use";
  const std::u16string missing = std::u16string(1, letter) + u":";
  // With "C:\t" current and Z free, "Z:x" becomes "Z:\t\x".
  EXPECT_EQ(normalizePath(fs_, missing + u"x"), longForm(missing + tail() + u"\\x"));
  EXPECT_EQ(getCurDir(fs_), dir() + u"\\");
}

TEST_P(WindowsPathTest, ExpandsVariablesIncludingTheProgramFolder) {
  const std::u16string program = programFolder();
  // Start-up sets "CWD" through the family's own routine.
  ASSERT_EQ(startUp(fs_), program + u"\\");
  ASSERT_EQ(fs_.bIsNT(), GetParam() == 2u);
  ASSERT_TRUE(setEnv(fs_, u"TWINNOW_TEST_INNER", u"%CWD%\\inner"));
  struct Case {
    std::u16string input;
    std::u16string plain;
  };
  // Outer spaces are dropped, and an unset name stays as typed, so it resolves as an ordinary
  // relative folder.
  const std::vector<Case> cases = {
      {u"%CWD%\\aamd532.dll", program + u"\\aamd532.dll"},
      {u"  %CWD%  ", program},
      // A value holding a reference is expanded in a later pass.
      {u"%TWINNOW_TEST_INNER%\\x", program + u"\\inner\\x"},
      {u"%TWINNOW_TEST_UNSET%\\a", dir() + u"\\%TWINNOW_TEST_UNSET%\\a"},
  };
  for (const Case& c : cases) {
    // The third argument turns expansion on; the other tests leave it out.
    EXPECT_EQ(normalizePath(fs_, c.input, true), longForm(c.plain));
  }
  setEnv(fs_, u"TWINNOW_TEST_INNER", u"");
}

TEST_P(WindowsPathTest, ALongPathFormResolvesLikeItsPlainForm) {
  if (!nt()) GTEST_SKIP() << "the long-path form is the NT family's";
  // Compared without longForm, because the prefix is already in the input and must appear just
  // once in the result.
  EXPECT_EQ(normalizePath(fs_, u"\\\\?\\" + dir() + u"\\a\\..\\b"), u"\\\\?\\" + dir() + u"\\b");
}

TWINNOW_BOTH_FAMILIES(WindowsPathTest);

}  // namespace
}  // namespace twinnow::testing
