#include "files/walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::TempDir;

struct Seen {
  std::u16string sFolder;
  std::u16string sName;
  std::uint32_t lAttributes;
  std::uint32_t lSizeLow;
  std::uint32_t lSizeHigh;
};

std::vector<Seen> walk(FileSystem& files, const std::u16string& root,
                       const std::u16string& pattern = u"*") {
  std::vector<Seen> seen;
  walkFolder(files, root, pattern, [&](const tFindEntry& e) {
    seen.push_back({e.sFolder, e.sName, e.lAttributes, e.lSizeLow, e.lSizeHigh});
  });
  return seen;
}

std::vector<std::u16string> names(const std::vector<Seen>& seen) {
  std::vector<std::u16string> out;
  for (const Seen& s : seen) out.push_back(s.sName);
  return out;
}

// The folders in the order they were listed, each once per consecutive run of its entries.
std::vector<std::u16string> listingOrder(const std::vector<Seen>& seen) {
  std::vector<std::u16string> out;
  for (const Seen& s : seen) {
    if (out.empty() || out.back() != s.sFolder) out.push_back(s.sFolder);
  }
  return out;
}

// --- On the real file system -----------------------------------------------------------------

class PosixWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!systemPlatform().isPosix()) GTEST_SKIP() << "POSIX backend only";
    files_.detectPlatform();
  }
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

  ASSERT_EQ(seen.size(), 8u);
  // The root's own entries come first, in one run, and the root itself is never reported.
  std::vector<std::u16string> rootFolders;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].sFolder, root());
    if (seen[i].lAttributes & kAttrDirectory) rootFolders.push_back(seen[i].sName);
  }
  ASSERT_EQ(rootFolders.size(), 3u);
  // Subfolders are listed newest-found first, each with its subtree before the next one; the
  // empty one ("c") adds no run of its own.
  std::vector<std::u16string> expected = {root()};
  for (auto it = rootFolders.rbegin(); it != rootFolders.rend(); ++it) {
    if (*it == u"c") continue;
    expected.push_back(root() + *it + u"/");
    if (*it == u"d") expected.push_back(root() + u"d/e/");
  }
  EXPECT_EQ(listingOrder(seen), expected);
  for (const Seen& s : seen) {
    EXPECT_NE(s.sName, u".");
    EXPECT_NE(s.sName, u"..");
  }
}

TEST_F(PosixWalkTest, MatchesFileNamesCaseBlindAndReportsEveryFolder) {
  tmp_.writeFile("UPPER.TXT", "1");
  tmp_.writeFile("lower.txt", "2");
  tmp_.writeFile("other.dat", "3");
  tmp_.makeDir("Folder.dat");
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
  ASSERT_EQ(with.size(), 2u);
  ASSERT_EQ(without.size(), with.size());
  for (std::size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(without[i].sFolder, with[i].sFolder);
    EXPECT_EQ(without[i].sName, with[i].sName);
  }
}

TEST_F(PosixWalkTest, RootThatIsMissingEmptyOrAFileGivesNoEntries) {
  const fs::path file = tmp_.writeFile("plain", "p");
  for (const std::u16string& bad : {root() + u"missing", u16(file.string()), std::u16string()}) {
    EXPECT_TRUE(walk(files_, bad).empty()) << utf16ToUtf8(bad);
  }
}

TEST_F(PosixWalkTest, LinkBackToAnAncestorIsReportedButNotListedAgain) {
  tmp_.writeFile("top.txt", "t");
  tmp_.writeFile("a/inner.txt", "i");
  fs::create_directory_symlink(tmp_.path(), tmp_.path() / "a" / "loop");
  const std::vector<Seen> seen = walk(files_, root());
  std::vector<std::u16string> got = names(seen);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::u16string>{u"a", u"inner.txt", u"loop", u"top.txt"}));
}

TEST_F(PosixWalkTest, CarriesLargeSizesAndUndecodableNames) {
  const fs::path big = tmp_.path() / "big";
  { std::ofstream(big).put('x'); }
  fs::resize_file(big, (std::uint64_t{5} << 32) + 7);  // sparse
  tmp_.writeFile(std::string("bad\xff") + ".bin", "b");
  const std::vector<Seen> seen = walk(files_, root());
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    if (s.sName == u"big") {
      EXPECT_EQ(s.lSizeHigh, 5u);
      EXPECT_EQ(s.lSizeLow, 7u);
    } else {
      EXPECT_EQ(s.sName, std::u16string(u"bad") + char16_t(0xDCFF) + u".bin");
      // The carried byte turns back into the name on disk.
      EXPECT_TRUE(fs::exists(utf16ToUtf8(s.sFolder + s.sName)));
    }
  }
}

// --- On a scripted Windows machine -------------------------------------------------------------

class FakeWalkTest : public ::testing::Test {
 protected:
  void detect(std::uint32_t platformId) {
    fake_.setPlatformId(platformId);
    files_.detectPlatform();
  }

  FakePlatform fake_;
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
  EXPECT_EQ(names(seen), (std::vector<std::u16string>{u"first", u"second", u"third", u"top.txt",
                                                      u"f3.txt", u"deep", u"f1.txt"}));
  EXPECT_EQ(listingOrder(seen), (std::vector<std::u16string>{
                                    u"\\\\?\\C:\\r\\", u"\\\\?\\C:\\r\\third\\",
                                    u"\\\\?\\C:\\r\\first\\", u"\\\\?\\C:\\r\\first\\deep\\"}));
  EXPECT_EQ(fake_.callCount("findFirstFileA"), 0);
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
  const Case cases[] = {
      {u"C:\\data", u"\\\\?\\C:\\data\\"},
      {u"C:\\data\\", u"\\\\?\\C:\\data\\"},
      {u"\\\\?\\C:\\data", u"\\\\?\\C:\\data\\"},
      {u"\\\\srv\\share\\dir", u"\\\\?\\UNC\\srv\\share\\dir\\"},
  };
  for (const Case& c : cases) {
    fake_.clearCalls();
    const std::vector<Seen> seen = walk(files_, c.root);
    ASSERT_EQ(seen.size(), 1u) << utf16ToUtf8(c.root);
    EXPECT_EQ(seen[0].sFolder, c.folder);
    ASSERT_FALSE(fake_.calls().empty());
    EXPECT_EQ(fake_.calls()[0].name, "findFirstFileW");
    EXPECT_EQ(fake_.calls()[0].argument, c.folder + u"*");
  }
}

TEST_F(FakeWalkTest, NinetyFiveFamilyUsesPlainPathsAndNarrowNames) {
  detect(1);
  fake_.addFile(u"C:\\data\\caf\u00e9.txt", "x");
  fake_.addFile(u"C:\\data\\sub\\s.txt", "s");
  const std::vector<Seen> seen = walk(files_, u"C:\\data");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].sFolder, u"C:\\data\\");
  EXPECT_EQ(seen[0].sName, u"caf\u00e9.txt");
  EXPECT_EQ(seen[2].sFolder, u"C:\\data\\sub\\");
  EXPECT_EQ(fake_.callCount("findFirstFileW"), 0);
}

TEST_F(FakeWalkTest, CopiesTimesAttributesAndSizeHalves) {
  detect(2);
  fake_.addFile(u"C:\\r\\f.bin", "", 0x27);
  fake_.setSize(u"C:\\r\\f.bin", (std::uint64_t{3} << 32) | 9);
  fake_.setTimes(u"C:\\r\\f.bin", 11, 22, 33);
  tFindEntry got;
  walkFolder(files_, u"C:\\r", u"*", [&](const tFindEntry& e) { got = e; });
  EXPECT_EQ(got.lAttributes, 0x27u);
  EXPECT_EQ(got.ftCreation, 11u);
  EXPECT_EQ(got.ftLastAccess, 22u);
  EXPECT_EQ(got.ftLastWrite, 33u);
  EXPECT_EQ(got.lSizeLow, 9u);
  EXPECT_EQ(got.lSizeHigh, 3u);
}

TEST_F(FakeWalkTest, FailuresSkipAFolderOrEndItsListing) {
  detect(2);
  // A drive's root lists no "." and "..", so the first entry is "locked".
  fake_.addFile(u"C:\\locked\\hidden.txt");
  fake_.addFile(u"C:\\open\\one.txt");
  fake_.addFile(u"C:\\open\\two.txt");
  fake_.denyListing(u"C:\\locked");
  fake_.failNext("findNextFileW");
  EXPECT_EQ(names(walk(files_, u"C:\\")), (std::vector<std::u16string>{u"locked"}));
  fake_.clearFailures();
  EXPECT_EQ(names(walk(files_, u"C:\\")),
            (std::vector<std::u16string>{u"locked", u"open", u"one.txt", u"two.txt"}));
  EXPECT_EQ(fake_.openHandles(), 0u);
}

TEST_F(FakeWalkTest, FolderLinksEndWhereAFolderWasListedBefore) {
  detect(2);
  fake_.addFile(u"C:\\r\\a\\in.txt");
  fake_.addFolderLink(u"C:\\r\\a\\up", u"C:\\r");
  EXPECT_EQ(names(walk(files_, u"C:\\r")), (std::vector<std::u16string>{u"a", u"in.txt", u"up"}));
}

}  // namespace
}  // namespace twinnow
