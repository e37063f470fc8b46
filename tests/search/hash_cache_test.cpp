// The store itself: not in a build without SQLite.
#include "search/hash_cache.h"

// The tests change files as POSIX systems let them (inode numbers, mounts).
#if !defined(TWINNOW_NO_HASH_CACHE) && !defined(_WIN32)

#include "hash_cache_fixture.h"

namespace twinnow::testing {
namespace {

// A second run over files that did not change reads none of them, and lists what a run without
// the cache lists, in either mode and at every size a stage plan takes, files read whole in
// batches included.
TEST_F(HashCacheTest, ASecondRunReadsNothingAndListsTheSame) {
  struct Case {
    std::size_t size;
    bool fast;
  };
  const Case cases[] = {{1, false},
                        {1000, false},
                        {64 * 1024, false},
                        {64 * 1024 + 1, false},
                        {kStaged, false},
                        {3 * 1024 * 1024, false},
                        {1000, true},
                        {kStaged, true},
                        {3 * 1024 * 1024, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.fast ? " fast" : " full"));
    fs::remove_all(tree_.path() / "a");
    // Three classes of one size, so that runs are ordered by their MD5 texts.
    for (const char seed : {'p', 'q', 'r'}) {
      std::string text = content(c.size, 'k');
      text.back() = seed;
      tree_.writeFile(std::string("a/") + seed + "1", text);
      tree_.writeFile(std::string("a/") + seed + "2", text);
    }
    const std::vector<std::u16string> uncached = run(false, c.fast);
    ASSERT_EQ(uncached.size(), 6u);
    EXPECT_EQ(run(true, c.fast), uncached);
    EXPECT_EQ(platform_.opened().size(), 6u);
    EXPECT_EQ(run(true, c.fast), uncached);
    EXPECT_EQ(platform_.opened().size(), 0u);
  }
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

// The store's default leaves out files read whole, which cost less to read again than to
// remember; larger files are remembered.
TEST_F(HashCacheTest, ByDefaultFilesReadWholeAreReadAgain) {
  for (const std::size_t size : {std::size_t{1000}, std::size_t{64 * 1024}, kStaged}) {
    SCOPED_TRACE(size);
    fs::remove_all(tree_.path() / "a");
    reopen();
    cache_->setRemembersWholeReads(false);
    writeTrio("a", size);
    const std::vector<std::u16string> uncached = run(false);
    EXPECT_EQ(run(true), uncached);
    EXPECT_EQ(run(true), uncached);
    EXPECT_EQ(platform_.opened().count(at("a/x")), size > 64 * 1024 ? 0u : 1u);
  }
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

// Runs of one size ordered by MD5 texts some of which the store gives and some a run hashes
// now (a pair added since): the same order as without the cache. Texts hold bytes of 0x80 and up.
// Files read whole take their texts from the batch read, larger ones from a hash of their own.
TEST_F(HashCacheTest, TextsFromTheStoreOrderAsTextsHashedNow) {
  for (const std::size_t size : {std::size_t{1000}, std::size_t{64 * 1024 + 1000}}) {
    SCOPED_TRACE(size);
    fs::remove_all(tree_.path() / "a");
    const auto pair = [this, size](char seed) {
      std::string text = content(size, 'k');
      text.back() = seed;
      tree_.writeFile(std::string("a/") + seed + "1", text);
      tree_.writeFile(std::string("a/") + seed + "2", text);
    };
    for (const char seed : {'p', 'q', 'r', 's', 't', 'u', 'v', 'w'}) pair(seed);
    run(true);
    for (const char seed : {'b', 'c', 'd', 'e'}) pair(seed);
    const std::vector<std::u16string> uncached = run(false);
    ASSERT_EQ(uncached.size(), 24u);
    EXPECT_EQ(run(true), uncached);
    EXPECT_EQ(platform_.opened().count(at("a/p1")) + platform_.opened().count(at("a/p2")), 0u);
  }
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

// Files shorter than two fast chunks are compared and hashed alike in both modes: a run in one
// mode answers the other from the store; longer files are read again.
TEST_F(HashCacheTest, ShortFilesShareTheirEntryBetweenModes) {
  for (const std::size_t size : {kStaged, std::size_t{3 * 1024 * 1024}}) {
    SCOPED_TRACE(size);
    fs::remove_all(tree_.path() / "a");
    for (const char seed : {'p', 'q'}) {
      std::string text = content(size, 'k');
      text.back() = seed;
      tree_.writeFile(std::string("a/") + seed + "1", text);
      tree_.writeFile(std::string("a/") + seed + "2", text);
    }
    const std::vector<std::u16string> fast = run(false, true);
    run(true, false);
    EXPECT_EQ(run(true, true), fast);
    EXPECT_EQ(platform_.opened().empty(), size == kStaged);
  }
}

// What a run in one mode remembers of a file is kept when a run in the other mode remembers its
// own: afterwards neither mode reads the files again.
TEST_F(HashCacheTest, AnEntryKeepsWhatEachModeRemembered) {
  for (const char seed : {'p', 'q'}) {
    std::string text = content(3 * 1024 * 1024, 'k');
    text.back() = seed;
    tree_.writeFile(std::string("a/") + seed + "1", text);
    tree_.writeFile(std::string("a/") + seed + "2", text);
  }
  const std::vector<std::u16string> full = run(false, false);
  const std::vector<std::u16string> fast = run(false, true);
  run(true, true);
  run(true, false);
  EXPECT_EQ(run(true, true), fast);
  EXPECT_EQ(platform_.opened().size(), 0u);
  EXPECT_EQ(run(true, false), full);
  EXPECT_EQ(platform_.opened().size(), 0u);
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

struct IdentityCase {
  const char* name;
  // Changes the tree (x, y and z in a/) after a run remembered it.
  std::function<void(HashCacheTest&, WatchPlatform&, const fs::path& tree)> change;
  // The file whose entry is or is not used.
  std::string watched;
  bool hit;
  // Another name of the watched file: one file is read under one of its names.
  std::string sameFile = {};
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

// How the store's entries of the trio's size are read: one by one (a group of three), with
// one query for the group (more files of that size beside them), or one by one again because
// the store holds far more entries of that size, of files outside the run, than the group has
// files.
enum class Lookup { kOneByOne, kGroup, kCrowded };

const char* nameOf(Lookup lookup) {
  return lookup == Lookup::kOneByOne ? "OneByOne" : lookup == Lookup::kGroup ? "Group" : "Crowded";
}

// The trio's size: read whole in a batch (no check of the file once read), or in stages.
enum class TrioSize : std::size_t { kWhole = 1000, kStaged = twinnow::testing::kStaged };

class HashCacheIdentityTest
    : public HashCacheTest,
      public ::testing::WithParamInterface<std::tuple<IdentityCase, Lookup, TrioSize>> {};

// Each change against a run without the cache: the same lines, and the watched file read again
// exactly when its identity changed.
TEST_P(HashCacheIdentityTest, UsesAnEntryOnlyForTheSameFile) {
  const auto& [c, lookup, trio] = GetParam();
  const auto size = static_cast<std::size_t>(trio);
  writeTrio("a", size);
  if (lookup != Lookup::kOneByOne) {
    for (const std::string name : {"o1", "o2", "o3"}) {
      tree_.writeFile("a/" + name, content(size, name[1]));
      if (lookup == Lookup::kCrowded) break;
    }
  }
  if (lookup == Lookup::kCrowded) {
    TempDir crowd;
    for (int i = 0; i < 80; ++i) {
      crowd.writeFile(std::to_string(i) + ".f", content(size, static_cast<char>(i)));
    }
    runOver(true, false, u16(crowd.path().string()));
  }
  run(true);
  c.change(*this, platform_, tree_.path());
  if (HasFatalFailure() || IsSkipped()) return;
  const std::vector<std::u16string> uncached = run(false);
  EXPECT_EQ(run(true), uncached);
  const std::size_t opens = platform_.opened().count(at(c.watched)) +
                            (c.sameFile.empty() ? 0 : platform_.opened().count(at(c.sameFile)));
  EXPECT_EQ(opens == 0, c.hit);
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HashCacheIdentityTest,
    ::testing::Combine(
        ::testing::Values(
            // Only the change time shows this edit: size and write time are as they were.
            IdentityCase{"ContentChangedSizeAndWriteTimeRestored",
                         [](HashCacheTest&, WatchPlatform&, const fs::path& tree) {
                           const fs::file_time_type written = fs::last_write_time(tree / "a/y");
                           const auto size = static_cast<std::size_t>(fs::file_size(tree / "a/y"));
                           std::string other = content(size, 'x');
                           other[size / 2] = '?';
                           std::ofstream(tree / "a/y", std::ios::binary | std::ios::trunc) << other;
                           fs::last_write_time(tree / "a/y", written);
                         },
                         "a/y", false},
            IdentityCase{"ReplacedByAnotherFileOnTheSameNumber",
                         [](HashCacheTest&, WatchPlatform&, const fs::path& tree) {
                           struct stat before;
                           ASSERT_EQ(::stat((tree / "a/y").c_str(), &before), 0);
                           const fs::file_time_type written = fs::last_write_time(tree / "a/y");
                           const auto size = static_cast<std::size_t>(fs::file_size(tree / "a/y"));
                           fs::remove(tree / "a/y");
                           std::string other = content(size, 'x');
                           other.front() = '?';
                           std::ofstream(tree / "a/y", std::ios::binary) << other;
                           fs::last_write_time(tree / "a/y", written);
                           struct stat after;
                           ASSERT_EQ(::stat((tree / "a/y").c_str(), &after), 0);
                           if (after.st_ino != before.st_ino) {
                             GTEST_SKIP() << "the file system gave the new file another number";
                           }
                         },
                         "a/y", false},
            // Device and file numbers, size and times all as they were: only the file system's
            // lasting identity tells another disk.
            IdentityCase{"SameNumbersOnAnotherFileSystem",
                         [](HashCacheTest&, WatchPlatform& platform, const fs::path&) {
                           platform.volume = 0x5eed;
                         },
                         "a/x", false},
            IdentityCase{"FolderRenamed",
                         [](HashCacheTest&, WatchPlatform&, const fs::path& tree) {
                           fs::rename(tree / "a", tree / "b");
                         },
                         "b/x", true},
            // The system moves a file's change time when it renames it: read once more.
            IdentityCase{"FileRenamed",
                         [](HashCacheTest&, WatchPlatform&, const fs::path& tree) {
                           fs::rename(tree / "a/y", tree / "a/w");
                         },
                         "a/w", false},
            IdentityCase{"HardLinkMadeSince",
                         [](HashCacheTest&, WatchPlatform&, const fs::path& tree) {
                           fs::create_hard_link(tree / "a/x", tree / "a/v");
                         },
                         "a/v", false, "a/x"}),
        ::testing::Values(Lookup::kOneByOne, Lookup::kGroup, Lookup::kCrowded),
        ::testing::Values(TrioSize::kWhole, TrioSize::kStaged)),
    [](const ::testing::TestParamInfo<std::tuple<IdentityCase, Lookup, TrioSize>>& info) {
      return std::string(std::get<0>(info.param).name) + nameOf(std::get<1>(info.param)) +
             (std::get<2>(info.param) == TrioSize::kWhole ? "Whole" : "Staged");
    });

// Where the walk gives no file identity (the Windows listings), a file's status gives it, asked of
// files larger than those read whole: they are remembered. Files read whole are not (their status
// would cost about what their read does) and are read again; the lines are the same.
TEST_F(HashCacheTest, AWalkWithoutIdentityRemembersOnlyFilesNotReadWhole) {
  platform_.hideListedIdentity = true;
  for (const auto& [size, remembered] :
       {std::pair{std::size_t{1000}, false}, std::pair{kStaged, true}}) {
    SCOPED_TRACE(size);
    fs::remove_all(tree_.path() / "a");
    writeTrio("a", size);
    const std::vector<std::u16string> uncached = run(false);
    ASSERT_EQ(uncached.size(), 2u);
    run(true);
    EXPECT_EQ(run(true), uncached);
    EXPECT_EQ(platform_.opened().count(at("a/x")), remembered ? 0u : 1u);
  }
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

// A name of a file the store knows by another name: the link is there before the first run,
// which sees only a/.
TEST_F(HashCacheTest, TheSecondNameOfAHardLinkUsesTheFirstNamesEntry) {
  writeTrio();
  fs::create_directories(tree_.path() / "c");
  fs::create_hard_link(tree_.path() / "a/x", tree_.path() / "c/x");
  run(true, false, "a");
  const std::vector<std::u16string> uncached = run(false);
  EXPECT_EQ(run(true), uncached);
  EXPECT_EQ(platform_.opened().count(at("c/x")), 0u);
  EXPECT_EQ(platform_.opened().count(at("a/x")), 0u);
}

// What is read of a file that changes meanwhile is never remembered: the next run reads it again.
// A file read in stages is asked what it is once read; one read whole in a batch is not: its
// change moves its change time, so that what was read of it is not found again, and one changed
// within the stamps' resolution is kept out by the settling rule (the test below).
TEST_F(HashCacheTest, AFileThatChangesWhileItIsReadIsNotRemembered) {
  struct Case {
    std::size_t size;
    bool fast;
  };
  for (const Case c :
       {Case{1000, false}, Case{1000, true}, Case{kStaged, false}, Case{kStaged, true}}) {
    const bool fast = c.fast;
    SCOPED_TRACE(std::to_string(c.size) + (fast ? " fast" : " full"));
    fs::remove_all(tree_.path() / "a");
    writeTrio("a", c.size);
    settleWrittenFiles();
    const fs::path y = tree_.path() / "a/y";
    // Permissions set again move the change time and nothing else.
    platform_.changeWhileRead(
        at("a/y"), [y] { fs::permissions(y, fs::perms::owner_all, fs::perm_options::replace); });
    const std::vector<std::u16string> first = run(true, fast);
    EXPECT_EQ(first, run(false, fast));
    run(true, fast);
    EXPECT_EQ(platform_.opened().count(at("a/y")), 1u);
    EXPECT_EQ(platform_.opened().count(at("a/x")), 0u);
  }
}

// A folder swapped by rename for another between the walk and the reads: a file read whole by
// its path is then another file, whose digest kept under the listed file's status would be
// taken for it later (renaming a folder moves nothing of its files' status). Read by name in the
// folder the walk listed, it is the listed file; by path, it is not remembered.
TEST_F(HashCacheTest, AFolderSwappedBeforeTheReadsLeavesNoEntryForAnotherFile) {
  if (!systemPlatform().isPosix())
    GTEST_SKIP() << "files are opened by name in their folder on POSIX";
  for (const bool lend : {true, false}) {
    SCOPED_TRACE(lend ? "read in the listed folder" : "read by path");
    fs::remove_all(tree_.path() / "s");
    fs::remove_all(tree_.path() / "t");
    fs::remove_all(tree_.path() / "spare");
    // Listed: two files of one size that differ. Put in their folder's place: two equal ones.
    std::string differs = content(1000, 'd');
    tree_.writeFile("s/a/f1", differs);
    differs.back() = '!';
    tree_.writeFile("s/a/f2", differs);
    tree_.writeFile("spare/f1", content(1000, 'e'));
    tree_.writeFile("spare/f2", content(1000, 'e'));
    fs::create_directories(tree_.path() / "t");
    settleWrittenFiles();
    platform_.lendFolders = lend;
    const fs::path root = tree_.path();
    platform_.changeWhileRead(at("s/a/f1"), [root] {
      fs::rename(root / "s/a", root / "t/a");
      fs::rename(root / "spare", root / "s/a");
    });
    run(true, false, "s");
    platform_.lendFolders = true;
    // The listed files, unchanged, where the swap moved them.
    EXPECT_EQ(run(true, false, "t"), run(false, false, "t"));
  }
}

// A file changed just before the run could change again within the time stamps' resolution
// without them moving: it is not remembered until it has settled (3 s), whether it is read whole
// or in stages.
TEST_F(HashCacheTest, AFileChangedJustBeforeTheRunIsNotRemembered) {
  constexpr std::uint64_t kSecond = 10000000ULL;
  struct Case {
    std::size_t size;
    // How long before the run's clock the trio was written.
    std::uint64_t before;
    bool remembered;
  };
  for (const Case c :
       {Case{1000, 0, false}, Case{1000, 2 * kSecond, false}, Case{1000, 4 * kSecond, true},
        Case{kStaged, 0, false}, Case{kStaged, 4 * kSecond, true}}) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.before / kSecond) + " s");
    fs::remove_all(tree_.path() / "a");
    reopen();
    cache_->setSettleTime(3 * kSecond);
    writeTrio("a", c.size);
    const std::uint64_t now = fileTimeNow() + c.before;
    cache_->setClock([now] { return now; });
    run(true);
    run(true);
    EXPECT_EQ(platform_.opened().count(at("a/x")), c.remembered ? 0u : 1u);
  }
}

}  // namespace
}  // namespace twinnow::testing

#endif
