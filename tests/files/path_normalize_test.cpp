/*
 * Checks path resolving, environment expansion and the current-folder calls by running the library
 * against a platform and comparing the text that comes back. The Windows tests run once per family
 * on a scripted machine whose folders, variables and call log each test sets up and then inspects.
 * The POSIX tests, built only off Windows, use the real system, so they work inside a temporary
 * folder and put the process state back. In both fixtures the FileSystem wraps a platform and must
 * run detectPlatform() before any path is resolved.
 */
#include "files/path_normalize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/str_list.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

using testing::FakePlatform;

struct Row {
  std::u16string in;
  std::u16string out;
};

// A scripted Windows machine: current folder C:\work\sub, drive D remembering D:\data, a share.
class WindowsPathTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  // Built on a reference to fake_, so what a test later changes in the fake is what fs_ sees on
  // its next call.
  WindowsPathTest() : fake_(GetParam()), fs_(fake_) {
    fs_.detectPlatform();
    fake_.addFolder(u"D:\\data");
    fake_.setDriveFolder(u'D', u"D:\\data");
    fake_.addFolder(u"\\\\srv\\share\\dir");
    fake_.setCurrent(u"C:\\work\\sub");
  }
  // Parameter 2 stands for the NT family and 1 for the 9x family, as in the instantiation below;
  // tests use this to pick the expected text or to skip.
  bool nt() const { return GetParam() == 2; }
  void expectRows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
      // Both sides are turned into UTF-8 so that a mismatch prints as readable text beside its
      // input.
      EXPECT_EQ(utf16ToUtf8(resolvePath(fs_, row.in)), utf16ToUtf8(row.out))
          << "in: " << utf16ToUtf8(row.in);
    }
  }

  // Has to stay ahead of fs_: members are built in declaration order, and fs_ takes fake_ in its
  // constructor.
  FakePlatform fake_;
  FileSystem fs_;
};

TEST_P(WindowsPathTest, ResolvesAgainstDrivesAndTheCurrentFolder) {
  // A drive without a backslash is relative to that drive's own folder, so "D:x\\y" lands in
  // D:\data while the letter's case stays as typed. Climbing stops at the drive: four ".." from
  // C:\work\sub leave "C:", and the root's backslash appears only when the input ends in one.
  expectRows({
      {u"", u"C:\\work\\sub\\"},
      {u"D:", u"D:\\data\\"},
      {u"D:x\\y", u"D:\\data\\x\\y"},
      {u"d:x", u"d:\\data\\x"},
      {u"C:", u"C:\\work\\sub\\"},
      {u"\\top", u"C:\\top"},
      {u"rel\\x", u"C:\\work\\sub\\rel\\x"},
      {u"..\\other", u"C:\\work\\other"},
      {u"..\\..\\..\\..", u"C:"},
      {u"..\\..\\..\\..\\", u"C:\\"},
      // A drive that does not exist: its relative names fall back to the current folder.
      {u"Q:x", u"Q:\\work\\sub\\x"},
      {u"Q:\\x", u"Q:\\x"},
  });
  // Reading D's folder switched drives and back.
  EXPECT_EQ(fake_.current(), u"C:\\work\\sub");
  EXPECT_EQ(fake_.driveFolder(u'D'), u"D:\\data");
}

// The NT family reads "/" as "\\", also in the long-path form (no Windows file system has it in
// a name); the 9x family keeps it a character of a name, so that "D:/x" is relative to D's
// folder there.
TEST_P(WindowsPathTest, SlashSeparatesOnTheNtFamily) {
  struct SlashRow {
    std::u16string in;
    std::u16string nt;
    std::u16string win9x;
  };
  // The third row shows the difference best. On NT "a/b" is two names, so ".." removes only "b"
  // and C:\a\c remains; on 9x it is one name, which ".." removes whole, leaving C:\c.
  const SlashRow rows[] = {
      {u"D:/x", u"D:\\x", u"D:\\data\\/x"},
      {u"C:/data/photos/", u"C:\\data\\photos\\", u"C:\\work\\sub\\/data/photos/"},
      {u"C:\\a/b\\..\\c", u"C:\\a\\c", u"C:\\c"},
      {u"/top/x", u"C:\\top\\x", u"C:\\work\\sub\\/top/x"},
      {u"rel/x/../y", u"C:\\work\\sub\\rel\\y", u"C:\\work\\sub\\rel/x/../y"},
      {u"D:x/y", u"D:\\data\\x\\y", u"D:\\data\\x/y"},
      {u"//srv/share/dir/..", u"\\\\srv\\share", u"C:\\work\\sub\\//srv/share/dir/.."},
  };
  for (const SlashRow& row : rows) {
    EXPECT_EQ(utf16ToUtf8(resolvePath(fs_, row.in)), utf16ToUtf8(nt() ? row.nt : row.win9x))
        << "in: " << utf16ToUtf8(row.in);
  }
  if (!nt()) return;
  // A path resolves the same again once its long-path prefix is gone.
  for (const std::u16string longPath : {u"\\\\?\\C:\\a/b\\..\\c", u"\\\\?\\UNC\\srv\\sh/\\..\\y"}) {
    const std::u16string resolved = resolvePath(fs_, longPath);
    EXPECT_EQ(resolvePath(fs_, resolved), resolved) << utf16ToUtf8(longPath);
  }
  EXPECT_EQ(utf16ToUtf8(resolvePath(fs_, u"\\\\?\\C:\\a/b\\..\\c")), "C:\\a\\c");
  fake_.setEnv(u"CWD", u"C:\\Program Files\\Twinnow");
  // Trimming, expansion, slash folding and the long form meet in one call. Windows does not take
  // "/" as a separator behind the long-path prefix, so the result may hold backslashes only.
  EXPECT_EQ(normalizePath(fs_, u" %CWD%/lists/x.lst ", true),
            u"\\\\?\\C:\\Program Files\\Twinnow\\lists\\x.lst");
}

TEST_P(WindowsPathTest, FoldsDotsAndSeparators) {
  // A trailing separator in the input decides whether the result has one, also after folding:
  // "C:\\a\\.." gives "C:" and "C:\\a\\..\\" gives "C:\\". Doubled separators count as one, and
  // ".." at the root is dropped.
  expectRows({
      {u"C:\\a\\..", u"C:"},
      {u"C:\\a\\..\\", u"C:\\"},
      {u"C:\\a\\b\\..", u"C:\\a"},
      {u"C:\\a\\\\b\\", u"C:\\a\\b\\"},
      {u"C:\\a\\.", u"C:\\a"},
      {u"C:\\a\\.\\b\\.\\", u"C:\\a\\b\\"},
      {u"C:\\", u"C:\\"},
      {u"C:\\..\\..\\x", u"C:\\x"},
  });
}

TEST_P(WindowsPathTest, NetworkPathsKeepServerAndShare) {
  // Server and share together act as the root, so the three ".." after "dir" remove only "dir". A
  // server without a share names no folder and resolves to the empty text.
  expectRows({
      {u"\\\\srv\\share", u"\\\\srv\\share"},
      {u"\\\\srv\\share\\", u"\\\\srv\\share\\"},
      {u"\\\\srv\\share\\dir\\..\\..\\..", u"\\\\srv\\share"},
      {u"\\\\srv\\share\\a\\\\b\\.", u"\\\\srv\\share\\a\\b"},
      {u"\\\\srv", u""},
      {u"\\\\", u""},
  });
  // With a network current folder, a leading backslash means the root of the share and not of a
  // drive.
  fake_.setCurrent(u"\\\\srv\\share\\dir");
  expectRows({
      {u"", u"\\\\srv\\share\\dir\\"},
      {u"\\x", u"\\\\srv\\share\\x"},
      {u"y", u"\\\\srv\\share\\dir\\y"},
      {u"..\\..\\z", u"\\\\srv\\share\\z"},
  });
}

TEST_P(WindowsPathTest, LongPathFormsResolveLikeTheirPlainForm) {
  if (!nt()) GTEST_SKIP() << "no long-path form on the 9x family";
  expectRows({
      {u"\\\\?\\C:\\a\\..\\b", u"C:\\b"},
      {u"\\\\?\\UNC\\srv\\share\\d\\", u"\\\\srv\\share\\d\\"},
  });
  // resolvePath drops the long-path prefix and normalizePath gives it back, so a path that came in
  // long must not end up with two prefixes.
  EXPECT_EQ(normalizePath(fs_, u"\\\\?\\UNC\\srv\\share\\d\\"), u"\\\\?\\UNC\\srv\\share\\d\\");
  EXPECT_EQ(normalizePath(fs_, u"\\\\?\\C:\\a\\.\\b"), u"\\\\?\\C:\\a\\b");
}

TEST_P(WindowsPathTest, NormalizeExpandsTrimsAndGivesTheLongForm) {
  fake_.setEnv(u"CWD", u"C:\\Program Files\\Twinnow");
  const std::u16string prefix = nt() ? u"\\\\?\\" : u"";
  EXPECT_EQ(normalizePath(fs_, u"  %CWD%\\lists\\..\\data  ", true),
            prefix + u"C:\\Program Files\\Twinnow\\data");
  // Without trimming the blanks are part of a relative name.
  EXPECT_EQ(normalizePath(fs_, u" x "), prefix + u"C:\\work\\sub\\ x ");
  // Trimming leaves nothing here, and the empty text means the current folder.
  EXPECT_EQ(normalizePath(fs_, u"   ", true), prefix + u"C:\\work\\sub\\");
  // An unresolvable path stays empty on NT too; a bare long-path prefix would look like an answer.
  EXPECT_EQ(normalizePath(fs_, u"\\\\srv"), u"");
  EXPECT_EQ(normalizePath(fs_, u"\\\\srv\\share\\d"),
            (nt() ? u"\\\\?\\UNC\\srv\\share\\d" : u"\\\\srv\\share\\d"));
}

TEST_P(WindowsPathTest, AsksThePlatformForTheEnvironmentAndTheDrive) {
  // "%V%x" becomes "D:x", a drive-relative name, so this one input needs both an expansion and a
  // switch of the current folder to read D's own.
  fake_.setEnv(u"V", u"D:");
  normalizePath(fs_, u"%V%x");
  setEnv(fs_, u"N", u"v");
  EXPECT_GT(fake_.callCount("setCurrentFolder"), 0);
  EXPECT_GT(fake_.callCount("expandEnvironment"), 0);
}

TEST_P(WindowsPathTest, RestoresTheListGrowthStep) {
  // The step is set without naming a list, so a value left behind by resolvePath would reach list
  // code elsewhere.
  setStrListGrowStep(65535);
  resolvePath(fs_, u"C:\\a\\b\\..\\c");
  EXPECT_EQ(strListGrowStep(), 65535);
}

TEST_P(WindowsPathTest, ExpandEnvRepeatsUntilNothingChanges) {
  // A needs three passes: "%B%\\a", then "%C%\\b\\a", then "C:\\root\\b\\a".
  fake_.setEnv(u"A", u"%B%\\a");
  fake_.setEnv(u"B", u"%C%\\b");
  fake_.setEnv(u"C", u"C:\\root");
  fake_.setEnv(u"LATIN", u"caf\u00e9");
  fake_.setEnv(u"LONG", std::u16string(600, u'x'));
  // Names are looked up without regard to case, and an unknown reference stays as written. In
  // "%NOPE%C%" the percent sign that failed to close a known name opens the next one, so "%C%" is
  // still replaced.
  const Row rows[] = {
      {u"%A%", u"C:\\root\\b\\a"},
      {u"%latin%", u"caf\u00e9"},
      {u"%NOPE%\\x", u"%NOPE%\\x"},
      {u"50% of %C%", u"50% of C:\\root"},
      {u"%NOPE%C%", u"%NOPEC:\\root"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"", u""},
      // Beyond the first 512-unit buffer the platform is asked again with room enough.
      {u"%LONG%%LONG%", std::u16string(1200, u'x')},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(expandEnv(fs_, row.in), row.out) << utf16ToUtf8(row.in);
  }
}

TEST_P(WindowsPathTest, ExpandEnvEndsForCircularAndSelfReferringVariables) {
  // P and Q swap on every pass, so the text never settles and the passes have to be limited;
  // either name may be the one left at the end.
  fake_.setEnv(u"P", u"%Q%");
  fake_.setEnv(u"Q", u"%P%");
  // Each pass adds one "s", so a result starting with "%S%ss" proves at least two passes.
  fake_.setEnv(u"S", u"%S%s");
  fake_.setEnv(u"D", u"%D%%D%");
  const std::u16string circular = expandEnv(fs_, u"%P%");
  EXPECT_TRUE(circular == u"%P%" || circular == u"%Q%") << utf16ToUtf8(circular);
  const std::u16string self = expandEnv(fs_, u"%S%");
  EXPECT_TRUE(self.starts_with(u"%S%ss")) << utf16ToUtf8(self);
  // Doubling until the platform refuses: the last pass it accepted is the answer.
  const std::u16string doubled = expandEnv(fs_, u"%D%");
  EXPECT_GT(doubled.size(), 1000u);
  std::uint32_t room = FakePlatform::kMaxExpansion;
  // One more pass over the answer is refused even with the largest room: the text comes back
  // unchanged, and a room of 0 reports the failure.
  EXPECT_EQ(expandEnvStrings(fs_, doubled, room), doubled);
  EXPECT_EQ(room, 0u);
  // A platform that fails at once leaves the text as it was.
  fake_.failNext("expandEnvironment");
  EXPECT_EQ(expandEnv(fs_, u"%C%"), u"%C%");
}

TEST_P(WindowsPathTest, ExpandEnvStringsReportsTheNeededRoom) {
  fake_.setEnv(u"V", u"value");
  // Goes in as the room offered and comes back as the room needed: six units for "value!" and one
  // for the terminator.
  std::uint32_t room = 512;
  EXPECT_EQ(expandEnvStrings(fs_, u"%V%!", room), u"value!");
  EXPECT_EQ(room, 7u);
}

TEST_P(WindowsPathTest, CurrentFolderOperations) {
  EXPECT_EQ(getCurDir(fs_), u"C:\\work\\sub\\");
  // Grows to 403 units, beyond the classic Windows limit of 260, so a fixed buffer of that size
  // would cut the folder short.
  std::u16string deep = u"C:\\deep";
  while (deep.size() < 400) deep += u"\\abcdefghij";
  fake_.setCurrent(deep);
  EXPECT_EQ(getCurDir(fs_), deep + u"\\");
  fake_.failNext("currentFolder");
  // A failed query gives the empty text, to which the separator is still added.
  EXPECT_EQ(getCurDir(fs_), u"\\");

  // With the log emptied first, an empty log afterwards proves that empty arguments are refused
  // before the platform is asked.
  fake_.clearCalls();
  EXPECT_FALSE(setCurDir(fs_, u""));
  EXPECT_FALSE(setCurDrive(fs_, u""));
  EXPECT_TRUE(fake_.calls().empty());

  EXPECT_TRUE(setCurDir(fs_, u"D:\\data"));
  // The platform gets the folder with a separator added.
  EXPECT_EQ(fake_.calls().back().argument, u"D:\\data\\");
  EXPECT_EQ(getCurDir(fs_), u"D:\\data\\");
  EXPECT_FALSE(setCurDir(fs_, u"D:\\missing"));
  EXPECT_EQ(getCurDir(fs_), u"D:\\data\\");
  fake_.setCurrent(u"C:\\work");
  EXPECT_TRUE(setCurDrive(fs_, u"d:\\anything"));
  // Only the drive is passed on, in upper case; the rest of the path is ignored.
  EXPECT_EQ(fake_.calls().back().argument, u"D:");
  EXPECT_EQ(getCurDir(fs_), u"D:\\data\\");
  EXPECT_FALSE(setCurDrive(fs_, u"q:"));
  EXPECT_EQ(fake_.current(), u"D:\\data");

  EXPECT_TRUE(setEnv(fs_, u"CWD", u"C:\\prog"));
  ASSERT_NE(fake_.env(u"CWD"), nullptr);
  EXPECT_EQ(*fake_.env(u"CWD"), u"C:\\prog");
  EXPECT_FALSE(setEnv(fs_, u"", u"x"));
}

TEST_P(WindowsPathTest, LongFormCurrentFolderIsReadInPlainForm) {
  if (!nt()) GTEST_SKIP() << "no long-path form on the 9x family";
  ASSERT_TRUE(setCurDir(fs_, u"\\\\?\\D:\\data"));
  // Sets the long form on the fake directly, so that getCurDir itself has to make it plain,
  // whatever setCurDir passed on.
  ASSERT_TRUE(fake_.setCurrentFolder(u"\\\\?\\D:\\data").ok());
  EXPECT_EQ(getCurDir(fs_), u"D:\\data\\");
  EXPECT_EQ(resolvePath(fs_, u"x"), u"D:\\data\\x");
}

INSTANTIATE_TEST_SUITE_P(Families, WindowsPathTest, ::testing::Values(2u, 1u),
                         [](const auto& info) { return info.param == 2 ? "NT" : "Win9x"; });

// --- POSIX rules on the real system ------------------------------------------------------

#ifndef _WIN32
// Runs in a temporary current folder and restores the current folder and HOME afterwards.
class PosixPathTest : public ::testing::Test {
 protected:
  PosixPathTest() : fs_(systemPlatform()) {
    fs_.detectPlatform();
    // Must be read before the next line moves the process into the temporary folder.
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
  }
  ~PosixPathTest() override {
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time dir_ goes away.
    std::filesystem::current_path(saved_);
    if (savedHome_) {
      ::setenv("HOME", savedHome_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  FileSystem fs_;
  testing::TempDir dir_;
  std::filesystem::path saved_;
  // Empty when HOME was not set, which the destructor must tell apart from an empty value.
  std::optional<std::string> savedHome_;
};

TEST_F(PosixPathTest, ResolvesFoldsAndKeepsCase) {
  ASSERT_TRUE(fs_.rules().isPosix());
  ASSERT_FALSE(fs_.bIsNT());
  // Expected texts are built on the folder as the system reports it, which can differ from dir_'s
  // own path where that leads through a symbolic link.
  const std::u16string cwd = getCurDir(fs_);
  ASSERT_TRUE(cwd.starts_with(u"/") && cwd.ends_with(u"/")) << utf16ToUtf8(cwd);
  // Backslashes and drive letters are plain characters of a name here. Unlike a drive, the root
  // keeps its separator: "/a/.." gives "/".
  const Row rows[] = {
      {u"", cwd},
      {u"a/B", cwd + u"a/B"},
      {u"a\\b", cwd + u"a\\b"},
      {u"C:\\x", cwd + u"C:\\x"},
      {u"\\\\srv\\share", cwd + u"\\\\srv\\share"},
      {u"/Data/X", u"/Data/X"},
      {u"/x/../y", u"/y"},
      {u"//x//y/", u"/x/y/"},
      {u"/x/./y/.", u"/x/y"},
      {u"/", u"/"},
      {u"/..", u"/"},
      {u"/a/..", u"/"},
      {u"/a/../", u"/"},
      {u"/../../x", u"/x"},
      {u"~x", cwd + u"~x"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(utf16ToUtf8(resolvePath(fs_, row.in)), utf16ToUtf8(row.out))
        << "in: " << utf16ToUtf8(row.in);
  }
  // Climbing far above the current folder stops at the root.
  std::u16string up;
  for (int i = 0; i < 64; ++i) up += u"../";
  EXPECT_EQ(resolvePath(fs_, up + u"etc"), u"/etc");
}

TEST_F(PosixPathTest, TildeStandsForHome) {
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(resolvePath(fs_, u"~"), u"/home/someone");
  EXPECT_EQ(resolvePath(fs_, u"~/docs/../d"), u"/home/someone/d");
  ::unsetenv("HOME");
  // Without HOME the tilde is an ordinary name below the current folder.
  EXPECT_EQ(resolvePath(fs_, u"~/d"), getCurDir(fs_) + u"~/d");
}

TEST_F(PosixPathTest, NormalizeExpandsPercentReferences) {
  ::setenv("TWINNOW_TEST_ROOT", "/srv/files", 1);
  ::setenv("TWINNOW_TEST_SELF", "%TWINNOW_TEST_SELF%%TWINNOW_TEST_SELF%", 1);
  EXPECT_EQ(normalizePath(fs_, u" %TWINNOW_TEST_ROOT%/a/./b ", true), u"/srv/files/a/b");
  EXPECT_EQ(expandEnv(fs_, u"%TWINNOW_TEST_UNSET_X% 5%"), u"%TWINNOW_TEST_UNSET_X% 5%");
  // The variable holds itself twice, so the text doubles with every pass; the check is that the
  // call returns at all, and with some text.
  EXPECT_FALSE(expandEnv(fs_, u"%TWINNOW_TEST_SELF%").empty());
  ::unsetenv("TWINNOW_TEST_ROOT");
  ::unsetenv("TWINNOW_TEST_SELF");
}

TEST_F(PosixPathTest, CurrentFolderOperations) {
  const auto sub = dir_.makeDir("inner");
  EXPECT_TRUE(setCurDir(fs_, u16(sub.string())));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(sub));
  EXPECT_EQ(getCurDir(fs_), u16(std::filesystem::canonical(sub).string()) + u"/");
  EXPECT_FALSE(setCurDir(fs_, u16((sub / "missing").string())));
  EXPECT_FALSE(setCurDrive(fs_, u"C:"));
  EXPECT_TRUE(setEnv(fs_, u"TWINNOW_TEST_SET", u"v"));
  EXPECT_STREQ(std::getenv("TWINNOW_TEST_SET"), "v");
  ::unsetenv("TWINNOW_TEST_SET");
}
#endif

}  // namespace
}  // namespace twinnow
