/*
 * Runs folder walks over real temporary trees and over a scripted Windows machine, and checks what
 * the walk reports, in what order, and what it passes over. Two helpers flatten a walk's callbacks
 * into vectors: one keeps the full entries of a walk given no bounds, the other keeps names plus
 * the links and folders that were passed over. The fixtures own the tree or fake and a FileSystem
 * on top of it, and detectPlatform has to run before a walk. Exact order is asserted where the
 * fake fixes the enumeration; on a real disk it is sorted away or derived from what was seen.
 */
#include "files/walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/path_helpers.h"
#include "util/utf8.h"

#ifndef _WIN32
#include <unistd.h>

#include "support/deep_folders.h"
#endif

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::TempDir;

struct Seen {
  // Ends with a separator, so folder + name is the entry's full path without anything added
  // between them.
  std::u16string folder;
  std::u16string name;
  std::uint32_t attributes;
  std::uint64_t size;
};

// Passes neither bounds nor reports to walkFolder. Entries are stored in callback order, so an
// index into the result is a position in the walk.
std::vector<Seen> walk(FileSystem& files, const std::u16string& root,
                       const std::u16string& pattern = u"*") {
  std::vector<Seen> seen;
  walkFolder(files, root, pattern, [&](const WalkEntry& e) {
    seen.push_back({e.folder, e.name, e.attributes, e.size});
  });
  return seen;
}

// A walk of `root` bounded by `roots`, with what it passed over.
struct BoundedWalk {
  std::vector<std::u16string> names;
  std::vector<std::u16string> linksNotFollowed;
  // Each folder carries its trailing separator. The entry at an index here belongs to the code at
  // the same index in notListedCodes, because one callback fills both.
  std::vector<std::pair<std::u16string, NotListed>> notListed;
  // The system's failure for each, by its code.
  std::vector<std::uint32_t> notListedCodes;
};

// The roots are added to the bounds before the walk starts, since they decide which links may be
// followed. The walked root gets no special treatment here: callers must name it in roots as well.
BoundedWalk walkWithin(FileSystem& files, const std::u16string& root,
                       const std::vector<std::u16string>& roots) {
  FolderBounds bounds(files);
  for (const auto& r : roots) bounds.addRoot(r);
  BoundedWalk result;
  WalkReports reports;
  reports.linkNotFollowed = [&](const std::u16string& link) {
    result.linksNotFollowed.push_back(link);
  };
  reports.folderNotListed = [&](const std::u16string& folder, NotListed why, const Status& error) {
    result.notListed.emplace_back(folder, why);
    result.notListedCodes.push_back(error.code());
  };
  walkFolder(
      files, root, u"*", [&](const WalkEntry& e) { result.names.push_back(e.name); }, bounds,
      reports);
  return result;
}

// Keeps walk order and duplicates, so an entry that was reported twice shows up twice in a
// comparison.
std::vector<std::u16string> names(const std::vector<Seen>& seen) {
  std::vector<std::u16string> out;
  for (const Seen& s : seen) out.push_back(s.name);
  return out;
}

// The folders in the order they were listed, each once per consecutive run of its entries.
std::vector<std::u16string> listingOrder(const std::vector<Seen>& seen) {
  std::vector<std::u16string> out;
  for (const Seen& s : seen) {
    // Compares with the last folder only. Entries from A, A, B, A give A, B, A, so a folder whose
    // entries are split by another folder's shows up as a repeat and fails the order checks.
    if (out.empty() || out.back() != s.folder) out.push_back(s.folder);
  }
  return out;
}

// --- On the real file system -----------------------------------------------------------------

class PosixWalkTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp at once, so on another backend detectPlatform is not reached and
  // the test body does not run.
  void SetUp() override {
    if (!systemPlatform().isPosix()) GTEST_SKIP() << "POSIX backend only";
    files_.detectPlatform();
  }
  // The added slash matches the form in which the walk reports folders, so expectations can append
  // a child's name directly.
  std::u16string root() const { return u16(tmp_.path().string()) + u"/"; }

  TempDir tmp_;
  FileSystem files_{systemPlatform()};
};

TEST_F(PosixWalkTest, ListsAFolderWholeBeforeItsSubfoldersNewestFirst) {
  tmp_.writeFile("a.txt", "a");
  tmp_.writeFile("b/y.txt", "y");
  tmp_.makeDir("c");
  tmp_.writeFile("d/x.txt", "x");
  tmp_.writeFile("d/e/z.txt", "z");
  const std::vector<Seen> seen = walk(files_, root());

  // Four entries in the root (a.txt, b, c, d), then y.txt, x.txt, e and z.txt make eight.
  ASSERT_EQ(seen.size(), 8u);
  // The root's own entries come first, in one run, and the root itself is never reported.
  std::vector<std::u16string> rootFolders;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].folder, root());
    if (seen[i].attributes & kAttrDirectory) rootFolders.push_back(seen[i].name);
  }
  ASSERT_EQ(rootFolders.size(), 3u);
  // Subfolders are listed newest-found first, each with its subtree before the next one; the
  // empty one ("c") adds no run of its own.
  std::vector<std::u16string> expected = {root()};
  // A real file system may enumerate in any order, so the expected order is built from the one
  // just seen. If b, c, d were found in that order, the runs are the root, d/, d/e/, then b/.
  for (auto it = rootFolders.rbegin(); it != rootFolders.rend(); ++it) {
    if (*it == u"c") continue;
    expected.push_back(root() + *it + u"/");
    if (*it == u"d") expected.push_back(root() + u"d/e/");
  }
  EXPECT_EQ(listingOrder(seen), expected);
  for (const Seen& s : seen) {
    EXPECT_NE(s.name, u".");
    EXPECT_NE(s.name, u"..");
  }
}

TEST_F(PosixWalkTest, MatchesFileNamesCaseBlindAndReportsEveryFolder) {
  tmp_.writeFile("UPPER.TXT", "1");
  tmp_.writeFile("lower.txt", "2");
  tmp_.writeFile("other.dat", "3");
  tmp_.makeDir("Folder.dat");
  // The pattern filters files but not folders: other.dat is left out, while Folder.dat is reported
  // although it does not match. Both spellings of the pattern must give the same three names.
  for (const char16_t* pattern : {u"*.txt", u"*.TXT"}) {
    std::vector<std::u16string> got = names(walk(files_, root(), pattern));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::u16string>{u"Folder.dat", u"UPPER.TXT", u"lower.txt"}))
        << utf16ToUtf8(pattern);
  }
}

TEST_F(PosixWalkTest, RootWithOrWithoutSeparatorWalksTheSame) {
  tmp_.writeFile("s/t.bin", "t");
  const std::vector<Seen> with = walk(files_, root());
  const std::vector<Seen> without = walk(files_, u16(tmp_.path().string()));
  // The folder "s" and the file inside it. The size checks are assertions because the loop below
  // indexes both vectors.
  ASSERT_EQ(with.size(), 2u);
  ASSERT_EQ(without.size(), with.size());
  for (std::size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(without[i].folder, with[i].folder);
    EXPECT_EQ(without[i].name, with[i].name);
  }
}

TEST_F(PosixWalkTest, RootThatIsMissingEmptyOrAFileGivesNoEntries) {
  const fs::path file = tmp_.writeFile("plain", "p");
  // A name that does not exist, a regular file, and an empty string, which must not turn into a
  // walk of some default folder.
  for (const std::u16string& bad : {root() + u"missing", u16(file.string()), std::u16string()}) {
    EXPECT_TRUE(walk(files_, bad).empty()) << utf16ToUtf8(bad);
  }
}

TEST_F(PosixWalkTest, LinkBackToAnAncestorIsReportedButNotListedAgain) {
  tmp_.writeFile("top.txt", "t");
  tmp_.writeFile("a/inner.txt", "i");
  // The link leads to the root itself. Listing it again would report top.txt a second time, and
  // the comparison of the whole sorted list would catch that.
  fs::create_directory_symlink(tmp_.path(), tmp_.path() / "a" / "loop");
  const std::vector<Seen> seen = walk(files_, root());
  std::vector<std::u16string> got = names(seen);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::u16string>{u"a", u"inner.txt", u"loop", u"top.txt"}));
}

// A wine prefix's dosdevices/z: leads to "/", and /proc/<pid>/root leads there again: links out
// of the listed folders are not followed; links within them, or into another listed folder, are.
TEST_F(PosixWalkTest, FollowsLinksOnlyIntoTheListedFolders) {
  tmp_.writeFile("home/own.txt", "o");
  tmp_.writeFile("home/real/in.txt", "i");
  tmp_.writeFile("other/there.txt", "t");
  tmp_.writeFile("outside/secret.txt", "s");
  const fs::path home = tmp_.path() / "home";
  // Following this one would walk the entire machine, so a broken bounds check shows up here as a
  // flood of names.
  fs::create_directory_symlink("/", home / "z:");
  fs::create_directory_symlink("/proc", home / "proc");
  fs::create_directory_symlink(tmp_.path() / "outside", home / "out");
  fs::create_directory_symlink("real", home / "inside");
  fs::create_directory_symlink(tmp_.path() / "other", home / "to-other");
  // Spelt through "..", still outside.
  fs::create_directory_symlink("../outside", home / "dotdot");
  const std::u16string homeRoot = u16(home.string());
  const std::u16string otherRoot = u16((tmp_.path() / "other").string());

  BoundedWalk w = walkWithin(files_, homeRoot, {homeRoot, otherRoot});
  std::sort(w.names.begin(), w.names.end());
  // "inside" leads to "real", which the walk lists once.
  EXPECT_EQ(w.names, (std::vector<std::u16string>{u"in.txt", u"inside", u"own.txt", u"real",
                                                  u"there.txt", u"to-other"}));
  std::sort(w.linksNotFollowed.begin(), w.linksNotFollowed.end());
  EXPECT_EQ(w.linksNotFollowed,
            (std::vector<std::u16string>{homeRoot + u"/dotdot", homeRoot + u"/out",
                                         homeRoot + u"/proc", homeRoot + u"/z:"}));
  EXPECT_TRUE(w.notListed.empty());

  // Without the other root, the link to it leads outside too.
  w = walkWithin(files_, homeRoot, {homeRoot});
  EXPECT_EQ(std::count(w.names.begin(), w.names.end(), u"there.txt"), 0);
  // The four links from before plus "to-other", whose target is no longer under a listed root.
  EXPECT_EQ(w.linksNotFollowed.size(), 5u);
}

TEST_F(PosixWalkTest, RootThatIsALinkIsWalkedWithTheLinksInsideIt) {
  tmp_.writeFile("target/sub/f.txt", "f");
  // Both "sub" and "again" lead to the same folder, so f.txt must turn up once, by whichever of
  // the two the walk takes first.
  fs::create_directory_symlink("sub", tmp_.path() / "target" / "again");
  fs::create_directory_symlink(tmp_.path() / "target", tmp_.path() / "alias");
  const std::u16string alias = u16((tmp_.path() / "alias").string());
  const BoundedWalk w = walkWithin(files_, alias, {alias});
  EXPECT_EQ(std::count(w.names.begin(), w.names.end(), u"f.txt"), 1);
  // "again" leads into the root's target, so it counts as inside.
  EXPECT_TRUE(w.linksNotFollowed.empty());
}

#ifndef _WIN32
// Deeper than PATH_MAX: the folder that cannot be opened is named, the rest is walked.
TEST_F(PosixWalkTest, FolderWhosePathIsTooLongIsReported) {
  tmp_.writeFile("top.txt", "t");
  const testing::DeepFolders deep(tmp_.path() / "deep", 4200);
  const BoundedWalk w = walkWithin(files_, root(), {root()});
  ASSERT_EQ(w.notListed.size(), 1u);
  EXPECT_EQ(w.notListed[0].second, NotListed::kTooLong);
  EXPECT_GT(w.notListed[0].first.size(), 4096u);
  // The reported folder need not be the deepest one. It has to lie on the way down to it, hence
  // the prefix test after the trailing separator is cut.
  EXPECT_TRUE(deep.deepest().starts_with(utf16ToUtf8(cutSlash(w.notListed[0].first))));
  EXPECT_EQ(std::count(w.names.begin(), w.names.end(), u"top.txt"), 1);
}

TEST_F(PosixWalkTest, UnreadableFolderIsReported) {
  // Permission bits do not stop the superuser from reading a folder, so the failure this test
  // needs would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  tmp_.writeFile("locked/hidden.txt", "h");
  tmp_.writeFile("open.txt", "o");
  // Permissions are removed only after hidden.txt is written, because creating it needs access to
  // the folder.
  fs::permissions(tmp_.path() / "locked", fs::perms::none);
  const BoundedWalk w = walkWithin(files_, root(), {root()});
  EXPECT_EQ(w.notListed, (std::vector<std::pair<std::u16string, NotListed>>{
                             {root() + u"locked/", NotListed::kUnreadable}}));
  EXPECT_EQ(std::count(w.names.begin(), w.names.end(), u"hidden.txt"), 0);
}
#endif

TEST_F(PosixWalkTest, CarriesLargeSizesAndUndecodableNames) {
  const fs::path big = tmp_.path() / "big";
  { std::ofstream(big).put('x'); }
  // 21474836487 bytes. A size cut to 32 bits would come out as 7, so the nonzero low part shows
  // truncation as well as a lost high half.
  fs::resize_file(big, (std::uint64_t{5} << 32) + 7);  // sparse
  tmp_.writeFile(std::string("bad\xff") + ".bin", "b");
  const std::vector<Seen> seen = walk(files_, root());
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    if (s.name == u"big") {
      EXPECT_EQ(s.size, (std::uint64_t{5} << 32) + 7);
    } else {
      // Byte 0xFF never occurs in valid UTF-8. It is carried as the lone low surrogate 0xDC00 +
      // 0xFF = 0xDCFF.
      EXPECT_EQ(s.name, std::u16string(u"bad") + char16_t(0xDCFF) + u".bin");
      // The carried byte turns back into the name on disk.
      EXPECT_TRUE(fs::exists(utf16ToUtf8(s.folder + s.name)));
    }
  }
}

// --- On a scripted Windows machine -------------------------------------------------------------

class FakeWalkTest : public ::testing::Test {
 protected:
  // The id must be set before detectPlatform runs. Tests pass 2 for the NT family and 1 for the 9x
  // family, and may call this again to switch family between walks.
  void detect(std::uint32_t platformId) {
    fake_.setPlatformId(platformId);
    files_.detectPlatform();
  }

  FakePlatform fake_;
  // Constructed from fake_, so it has to stay declared after it: members are initialised in
  // declaration order.
  FileSystem files_{fake_};
};

TEST_F(FakeWalkTest, ListsSubfoldersInReverseOfEnumerationOrder) {
  detect(2);
  fake_.addFolder(u"C:\\r\\first\\deep");
  fake_.addFile(u"C:\\r\\first\\deep\\f1.txt");
  fake_.addFolder(u"C:\\r\\second");
  fake_.addFile(u"C:\\r\\third\\f3.txt");
  fake_.addFile(u"C:\\r\\top.txt");
  const std::vector<Seen> seen = walk(files_, u"C:\\r");
  // The root's four entries come first, then its subfolders from the last found back: "third"
  // gives f3.txt, the empty "second" gives nothing, "first" gives deep, and deep gives f1.txt.
  EXPECT_EQ(names(seen), (std::vector<std::u16string>{u"first", u"second", u"third", u"top.txt",
                                                      u"f3.txt", u"deep", u"f1.txt"}));
  EXPECT_EQ(listingOrder(seen), (std::vector<std::u16string>{
                                    u"\\\\?\\C:\\r\\", u"\\\\?\\C:\\r\\third\\",
                                    u"\\\\?\\C:\\r\\first\\", u"\\\\?\\C:\\r\\first\\deep\\"}));
  // One call each for the root, third, second, first and deep. The empty "second" is counted here
  // though it adds no run to the listing order.
  EXPECT_EQ(fake_.callCount("listFolder"), 5);
  EXPECT_EQ(fake_.openHandles(), 0u);
}

TEST_F(FakeWalkTest, NtRootsTakeTheLongPathForm) {
  detect(2);
  fake_.addFile(u"C:\\data\\a.txt");
  fake_.addShare(u"\\\\srv\\share");
  fake_.addFile(u"\\\\srv\\share\\dir\\b.txt");
  struct Case {
    std::u16string root;
    std::u16string folder;
  };
  // A trailing separator is not doubled, a root already in the long form is not prefixed again,
  // and a share's leading two backslashes give way to the UNC prefix.
  const Case cases[] = {
      {u"C:\\data", u"\\\\?\\C:\\data\\"},
      {u"C:\\data\\", u"\\\\?\\C:\\data\\"},
      {u"\\\\?\\C:\\data", u"\\\\?\\C:\\data\\"},
      {u"\\\\srv\\share\\dir", u"\\\\?\\UNC\\srv\\share\\dir\\"},
  };
  for (const Case& c : cases) {
    // The call log would otherwise still begin with the previous case's calls, and calls()[0] must
    // be the first call of this walk.
    fake_.clearCalls();
    const std::vector<Seen> seen = walk(files_, c.root);
    ASSERT_EQ(seen.size(), 1u) << utf16ToUtf8(c.root);
    EXPECT_EQ(seen[0].folder, c.folder);
    ASSERT_FALSE(fake_.calls().empty());
    EXPECT_EQ(fake_.calls()[0].name, "listFolder");
    EXPECT_EQ(fake_.calls()[0].argument, c.folder + u"*");
  }
}

TEST_F(FakeWalkTest, NinetyFiveFamilyUsesPlainPathsAndNarrowNames) {
  detect(1);
  fake_.addFile(u"C:\\data\\caf\u00e9.txt", "x");
  fake_.addFile(u"C:\\data\\sub\\s.txt", "s");
  const std::vector<Seen> seen = walk(files_, u"C:\\data");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].folder, u"C:\\data\\");
  EXPECT_EQ(seen[0].name, u"caf\u00e9.txt");
  EXPECT_EQ(seen[2].folder, u"C:\\data\\sub\\");
  std::vector<std::u16string> searched;
  for (const auto& call : fake_.calls()) {
    if (call.name == "listFolder") searched.push_back(call.argument);
  }
  // The whole list is compared, so a long-form prefix on either search, or an extra search, would
  // fail.
  EXPECT_EQ(searched, (std::vector<std::u16string>{u"C:\\data\\*", u"C:\\data\\sub\\*"}));
}

TEST_F(FakeWalkTest, CopiesTimesAttributesAndSizeHalves) {
  detect(2);
  fake_.addFile(u"C:\\r\\f.bin", "", 0x27);
  // The halves differ, 3 high and 9 low, so swapping them or dropping one changes the result. The
  // full value is 12884901897.
  fake_.setSize(u"C:\\r\\f.bin", (std::uint64_t{3} << 32) | 9);
  fake_.setTimes(u"C:\\r\\f.bin", 11, 22, 33);
  WalkEntry got;
  // Each callback overwrites the last entry. That is enough here because the folder holds a single
  // file.
  walkFolder(files_, u"C:\\r", u"*", [&](const WalkEntry& e) { got = e; });
  EXPECT_EQ(got.attributes, 0x27u);
  EXPECT_EQ(got.creationTime, 11u);
  EXPECT_EQ(got.lastAccessTime, 22u);
  EXPECT_EQ(got.lastWrite, 33u);
  EXPECT_EQ(got.size, (std::uint64_t{3} << 32) + 9);
}

TEST_F(FakeWalkTest, FailuresSkipAFolderOrEndItsListingAndAreReported) {
  detect(2);
  // A drive's root lists no "." and "..", so the first entry is "locked".
  fake_.addFile(u"C:\\locked\\hidden.txt");
  fake_.addFile(u"C:\\open\\one.txt");
  fake_.addFile(u"C:\\open\\two.txt");
  fake_.denyListing(u"C:\\locked");
  // The failure strikes once "locked" has been delivered, so "open" is never seen in this walk.
  // "locked" was already found and is still tried, which gives the second report.
  fake_.failNext("next");
  BoundedWalk w = walkWithin(files_, u"C:\\", {u"C:\\"});
  EXPECT_EQ(w.names, (std::vector<std::u16string>{u"locked"}));
  // The root's listing broke off after its first entry; nothing of it is silently lost.
  EXPECT_EQ(w.notListed, (std::vector<std::pair<std::u16string, NotListed>>{
                             {u"\\\\?\\C:\\", NotListed::kUnreadable},
                             {u"\\\\?\\C:\\locked\\", NotListed::kUnreadable}}));
  // Lifts the scripted failure of "next" but not the denied listing, so the second walk sees the
  // whole root and still reports "locked".
  fake_.clearFailures();
  w = walkWithin(files_, u"C:\\", {u"C:\\"});
  EXPECT_EQ(w.names, (std::vector<std::u16string>{u"locked", u"open", u"one.txt", u"two.txt"}));
  EXPECT_EQ(w.notListed, (std::vector<std::pair<std::u16string, NotListed>>{
                             {u"\\\\?\\C:\\locked\\", NotListed::kUnreadable}}));
  // With the system's reason, for the user to be told.
  EXPECT_EQ(w.notListedCodes, std::vector<std::uint32_t>{kErrorAccessDenied});
  EXPECT_EQ(fake_.openHandles(), 0u);
}

// Gone folders and missing roots are no news; a plain path the 9x family cannot open is.
TEST_F(FakeWalkTest, MissingFoldersAreNotReportedButTooLongOnesAre) {
  detect(1);
  // "C:\\d\\" + 256 units + "\\*" is beyond MAX_PATH.
  const std::u16string deep = u"C:\\d\\" + std::u16string(256, u'n');
  // The search path has 5 + 256 + 2 = 263 units, over the limit of 260. The folder's own name is
  // still reported, since it comes from listing its parent.
  fake_.addFile(deep + u"\\f.txt");
  fake_.addFile(u"C:\\d\\ok.txt");
  BoundedWalk w = walkWithin(files_, u"C:\\d", {u"C:\\d"});
  EXPECT_EQ(w.names, (std::vector<std::u16string>{std::u16string(256, u'n'), u"ok.txt"}));
  EXPECT_EQ(
      w.notListed,
      (std::vector<std::pair<std::u16string, NotListed>>{{deep + u"\\", NotListed::kTooLong}}));

  w = walkWithin(files_, u"C:\\missing", {u"C:\\missing"});
  EXPECT_TRUE(w.names.empty());
  EXPECT_TRUE(w.notListed.empty());
}

// Junctions by where they lead, compared case-blind; roots reached through a junction count by
// their target. On the 9x family there is no way to tell, and no junction is followed.
TEST_F(FakeWalkTest, FollowsJunctionsOnlyIntoTheListedFolders) {
  fake_.addFile(u"C:\\Users\\me\\own.txt");
  fake_.addFile(u"C:\\Windows\\system.dll");
  fake_.addFile(u"D:\\Data\\d.txt");
  fake_.addFolderLink(u"C:\\Users\\me\\z", u"C:\\");
  // Leads back to the walked folder in another case. On NT it counts as inside, yet own.txt must
  // still be counted once, because that folder was already listed.
  fake_.addFolderLink(u"C:\\Users\\me\\docs", u"C:\\users\\ME");
  fake_.addFolderLink(u"C:\\Users\\me\\data", u"D:\\Data");
  fake_.addFolderLink(u"C:\\DataLink", u"D:\\data");
  struct Case {
    const char* name;
    std::uint32_t platformId;
    std::vector<std::u16string> roots;
    std::size_t linksNotFollowed;
    int dataFiles;
  };
  // With DataLink as a root only "z" is refused. With home alone "data" is refused too, making 2.
  // On 9x all three are refused, even "data", whose target is itself a listed root.
  const Case cases[] = {
      {"NT, other root listed through a junction", 2, {u"C:\\users\\me", u"C:\\DataLink"}, 1, 1},
      {"NT, home alone", 2, {u"C:\\Users\\me"}, 2, 0},
      {"9x", 1, {u"C:\\Users\\me", u"D:\\Data"}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    detect(c.platformId);
    // The first root is the one walked; the others only widen the bounds. DataLink lies outside
    // the walked folder, so it is never met as an entry.
    const BoundedWalk w = walkWithin(files_, c.roots[0], c.roots);
    EXPECT_EQ(std::count(w.names.begin(), w.names.end(), u"system.dll"), 0);
    EXPECT_EQ(std::count(w.names.begin(), w.names.end(), u"d.txt"), c.dataFiles);
    EXPECT_EQ(std::count(w.names.begin(), w.names.end(), u"own.txt"), 1);
    EXPECT_EQ(w.linksNotFollowed.size(), c.linksNotFollowed);
  }
}

TEST_F(FakeWalkTest, FolderLinksEndWhereAFolderWasListedBefore) {
  detect(2);
  fake_.addFile(u"C:\\r\\a\\in.txt");
  fake_.addFolderLink(u"C:\\r\\a\\up", u"C:\\r");
  // The link is reported as an entry, but its target is the root, already listed. A second listing
  // would repeat "a" and the names after it.
  EXPECT_EQ(names(walk(files_, u"C:\\r")), (std::vector<std::u16string>{u"a", u"in.txt", u"up"}));
}

}  // namespace
}  // namespace twinnow
