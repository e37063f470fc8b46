// The store itself: not in a build without SQLite.
#include "search/hash_cache.h"

// The tests change files as POSIX systems let them (inode numbers, mounts).
#if !defined(TWINNOW_NO_HASH_CACHE) && !defined(_WIN32)

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "files/platform_wrapper.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

// The real platform, noting which files are opened for their content, and able to change a
// file during its first read or to give every file system another lasting identity.
class WatchPlatform final : public PlatformWrapper {
 public:
  explicit WatchPlatform(Platform& target) : PlatformWrapper(target) {}

  std::set<std::u16string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    opened_.clear();
  }
  // Runs `change` once, in the middle of the first read of `path`.
  void changeWhileRead(const std::u16string& path, std::function<void()> change) {
    std::lock_guard lock(mutex_);
    changing_ = path;
    change_ = std::move(change);
  }
  // Nonzero: every file system's lasting identity.
  std::uint64_t volume = 0;

  Status volumeIdentity(const std::u16string& path, std::uint64_t* identity) override {
    if (volume == 0) return PlatformWrapper::volumeIdentity(path, identity);
    *identity = volume;
    return Status::success();
  }
  Status openListedFile(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return watch(path, PlatformWrapper::openListedFile(path, file), file);
  }
  Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return watch(path, PlatformWrapper::openForReading(path, file), file);
  }

 private:
  class ChangingFile final : public ReadableFile {
   public:
    ChangingFile(std::unique_ptr<ReadableFile> file, std::function<void()> change)
        : file_(std::move(file)), change_(std::move(change)) {}
    Status size(std::uint64_t* size) override { return file_->size(size); }
    Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
      changeOnce();
      return file_->read(buffer, size, count);
    }
    Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                  std::int64_t* count) override {
      changeOnce();
      return file_->readAt(offset, buffer, size, count);
    }
    Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) override {
      changeOnce();
      return file_->map(size, mapping);
    }
    Status status(FileStatus* status) override { return file_->status(status); }

   private:
    void changeOnce() {
      if (change_) std::exchange(change_, nullptr)();
    }
    std::unique_ptr<ReadableFile> file_;
    std::function<void()> change_;
  };

  Status watch(const std::u16string& path, Status opened, std::unique_ptr<ReadableFile>* file) {
    std::lock_guard lock(mutex_);
    opened_.insert(path);
    if (opened.ok() && path == changing_ && change_) {
      *file = std::make_unique<ChangingFile>(std::move(*file), std::exchange(change_, nullptr));
    }
    return opened;
  }

  std::mutex mutex_;
  std::set<std::u16string> opened_;
  std::u16string changing_;
  std::function<void()> change_;
};

// Content of `size` bytes drawn from `seed`.
std::string content(std::size_t size, char seed) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + i * 7 + i / 251);
  return text;
}

// A size that the comparison reads in several stages (first block, last block, the rest).
constexpr std::size_t kStaged = 200 * 1024;

class HashCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.detectPlatform();
    ASSERT_TRUE(md5_.load(systemPlatform())) << "MD5 module missing";
    storePath_ = u16((store_.path() / "hashes.sqlite").string());
    reopen();
  }

  // A fresh store object over the same file; files written by the test are remembered at once.
  void reopen() {
    cache_ = std::make_unique<HashCache>(
        platform_, storePath_, [this](const std::u16string& t) { warnings_.push_back(t); });
    cache_->setSettleTime(0);
  }

  std::u16string at(const std::string& relative) { return u16((tree_.path() / relative).string()); }

  // The result lines of a run over `root` (the tree's own folder when empty); the files it opened
  // are in platform_.opened().
  std::vector<std::u16string> run(bool cached, bool fast = false, const std::string& root = "") {
    return runOver(cached, fast, root.empty() ? u16(tree_.path().string()) : at(root));
  }
  std::vector<std::u16string> runOver(bool cached, bool fast, const std::u16string& root) {
    platform_.forget();
    RecordingObserver observer;
    CancelToken cancel;
    SearchRequest request;
    request.roots = {root};
    request.fast = fast;
    request.cancel = &cancel;
    request.cache = cached ? cache_.get() : nullptr;
    engine_.run(request, observer);
    return observer.lines;
  }

  // Two copies and a file of their size that differs from them at its end.
  void writeTrio(const std::string& folder = "a") {
    const std::string copy = content(kStaged, 'x');
    std::string other = copy;
    other.back() = '!';
    tree_.writeFile(folder + "/x", copy);
    tree_.writeFile(folder + "/y", copy);
    tree_.writeFile(folder + "/z", other);
  }

  TempDir tree_;
  TempDir store_;
  WatchPlatform platform_{systemPlatform()};
  FileSystem fs_{platform_};
  Md5Module md5_;
  SearchEngine engine_{fs_, md5_};
  std::u16string storePath_;
  std::unique_ptr<HashCache> cache_;
  std::vector<std::u16string> warnings_;
};

// A second run over files that did not change reads none of them, and lists what a run without
// the cache lists, in either mode and at every size a stage plan takes, files read with one call
// included.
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

// Runs of one size ordered by MD5 texts some of which the store gives and some a run hashes
// now (a pair added since): the same order as without the cache. Texts hold bytes of 0x80 and up.
TEST_F(HashCacheTest, TextsFromTheStoreOrderAsTextsHashedNow) {
  const auto pair = [this](char seed) {
    std::string text = content(1000, 'k');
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

class HashCacheIdentityTest
    : public HashCacheTest,
      public ::testing::WithParamInterface<std::tuple<IdentityCase, Lookup>> {};

// Each change against a run without the cache: the same lines, and the watched file read again
// exactly when its identity changed.
TEST_P(HashCacheIdentityTest, UsesAnEntryOnlyForTheSameFile) {
  const auto& [c, lookup] = GetParam();
  writeTrio();
  if (lookup != Lookup::kOneByOne) {
    for (const std::string name : {"o1", "o2", "o3"}) {
      tree_.writeFile("a/" + name, content(kStaged, name[1]));
      if (lookup == Lookup::kCrowded) break;
    }
  }
  if (lookup == Lookup::kCrowded) {
    TempDir crowd;
    for (int i = 0; i < 80; ++i) {
      crowd.writeFile(std::to_string(i) + ".f", content(kStaged, static_cast<char>(i)));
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
                           std::string other = content(kStaged, 'x');
                           other[kStaged / 2] = '?';
                           std::ofstream(tree / "a/y", std::ios::binary | std::ios::trunc) << other;
                           fs::last_write_time(tree / "a/y", written);
                         },
                         "a/y", false},
            IdentityCase{"ReplacedByAnotherFileOnTheSameNumber",
                         [](HashCacheTest&, WatchPlatform&, const fs::path& tree) {
                           struct stat before;
                           ASSERT_EQ(::stat((tree / "a/y").c_str(), &before), 0);
                           const fs::file_time_type written = fs::last_write_time(tree / "a/y");
                           fs::remove(tree / "a/y");
                           std::string other = content(kStaged, 'x');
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
        ::testing::Values(Lookup::kOneByOne, Lookup::kGroup, Lookup::kCrowded)),
    [](const ::testing::TestParamInfo<std::tuple<IdentityCase, Lookup>>& info) {
      return std::string(std::get<0>(info.param).name) + nameOf(std::get<1>(info.param));
    });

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
TEST_F(HashCacheTest, AFileThatChangesWhileItIsReadIsNotRemembered) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "full");
    fs::remove_all(tree_.path() / "a");
    writeTrio();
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

// A file changed just before the run could change again within the time stamps' resolution
// without them moving: it is not remembered until it has settled.
TEST_F(HashCacheTest, AFileChangedJustBeforeTheRunIsNotRemembered) {
  cache_->setSettleTime(3600ULL * 10000000ULL);
  writeTrio();
  run(true);
  run(true);
  EXPECT_EQ(platform_.opened().count(at("a/x")), 1u);
}

// Runs at once share one store: neither gives it up.
TEST_F(HashCacheTest, TwoRunsAtOnceShareTheStore) {
  for (int i = 0; i < 40; ++i) {
    tree_.writeFile("a/" + std::to_string(i) + "k", content(5000, static_cast<char>(i)));
    tree_.writeFile("a/" + std::to_string(i) + "d", content(5000, static_cast<char>(i)));
  }
  const std::vector<std::u16string> uncached = run(false);
  std::vector<std::u16string> otherWarnings;
  std::vector<std::u16string> otherLines;
  std::thread other([&] {
    FileSystem fs(platform_);
    fs.detectPlatform();
    SearchEngine engine(fs, md5_);
    HashCache cache(platform_, storePath_,
                    [&](const std::u16string& t) { otherWarnings.push_back(t); });
    cache.setSettleTime(0);
    for (int round = 0; round < 3; ++round) {
      RecordingObserver observer;
      CancelToken cancel;
      SearchRequest request;
      request.roots = {u16(tree_.path().string())};
      request.cancel = &cancel;
      request.cache = &cache;
      engine.run(request, observer);
      otherLines = observer.lines;
    }
  });
  for (int round = 0; round < 3; ++round) EXPECT_EQ(run(true), uncached);
  other.join();
  EXPECT_EQ(otherLines, uncached);
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
  EXPECT_EQ(otherWarnings, std::vector<std::u16string>{});
}

// Entries of files not seen for a while, or whose folder is gone, are pruned at the end of the
// day's first run; the others stay.
TEST_F(HashCacheTest, EntriesNotSeenForLongOrOfFoldersGoneArePruned) {
  writeTrio("a");
  writeTrio("b");
  writeTrio("c");
  run(true);
  cache_.reset();
  const std::string name = utf16ToUtf8(storePath_);
  const auto query = [&](const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(name.c_str(), &db), SQLITE_OK);
    std::vector<std::string> rows;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* into, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(into)->push_back(values[0] ? values[0] : "");
          return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
  };
  const std::string folderOfA = "(SELECT id FROM folders WHERE CAST(path AS TEXT) = '" +
                                (tree_.path() / "a").string() + "/')";
  ASSERT_EQ(query("SELECT count(*) FROM files WHERE folder = " + folderOfA),
            std::vector<std::string>{"3"});
  query("UPDATE files SET seen = seen - " + std::to_string(HashCache::kKeepDays + 1) +
        " WHERE folder = " + folderOfA + "; UPDATE meta SET value = 0 WHERE name = 'pruned'");
  fs::remove_all(tree_.path() / "b");
  reopen();
  run(true, false, "c");
  cache_.reset();
  EXPECT_EQ(query("SELECT count(*) FROM files"), std::vector<std::string>{"3"});
  EXPECT_EQ(query("SELECT CAST(path AS TEXT) FROM folders"),
            std::vector<std::string>{(tree_.path() / "c").string() + "/"});
}

struct BadStore {
  const char* name;
  // Spoils the store at `path`, which a run has filled.
  std::function<void(const fs::path& path)> spoil;
  std::u16string reason;
};

void PrintTo(const BadStore& c, std::ostream* os) { *os << c.name; }

class HashCacheBadStoreTest : public HashCacheTest,
                              public ::testing::WithParamInterface<BadStore> {};

// A store that cannot be used costs one warning; the run lists what it would have listed.
TEST_P(HashCacheBadStoreTest, TheRunGoesOnWithoutIt) {
  const BadStore& c = GetParam();
  writeTrio();
  const std::vector<std::u16string> uncached = run(true);
  cache_.reset();
  const fs::path path = store_.path() / "hashes.sqlite";
  c.spoil(path);
  if (HasFatalFailure() || IsSkipped()) return;
  reopen();
  EXPECT_EQ(run(true), uncached);
  EXPECT_EQ(run(true), uncached);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], u"hash cache " + storePath_ + u" not used: " + c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HashCacheBadStoreTest,
    ::testing::Values(BadStore{"NotAStore",
                               [](const fs::path& path) {
                                 fs::remove(path.string() + "-wal");
                                 fs::remove(path.string() + "-shm");
                                 std::ofstream(path, std::ios::binary | std::ios::trunc)
                                     << std::string(8192, 'j');
                               },
                               u"file is not a database"},
                      BadStore{"Truncated",
                               [](const fs::path& path) {
                                 // What the log holds moved into the store first, so that
                                 // the cut takes pages the store needs.
                                 sqlite3* db = nullptr;
                                 ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                                 sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr,
                                              nullptr, nullptr);
                                 sqlite3_close(db);
                                 fs::remove(path.string() + "-wal");
                                 fs::remove(path.string() + "-shm");
                                 fs::resize_file(path, 4096);
                               },
                               u"database disk image is malformed"},
                      BadStore{"NewerFormat",
                               [](const fs::path& path) {
                                 sqlite3* db = nullptr;
                                 ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                                 sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr,
                                              nullptr);
                                 sqlite3_close(db);
                               },
                               u"it was written by a newer version"},
                      // Named by mistake: whatever it holds stays.
                      BadStore{"AnotherProgramsDatabase",
                               [](const fs::path& path) {
                                 fs::remove(path);
                                 fs::remove(path.string() + "-wal");
                                 fs::remove(path.string() + "-shm");
                                 sqlite3* db = nullptr;
                                 ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                                 sqlite3_exec(db,
                                              "CREATE TABLE files(x); INSERT INTO files VALUES(1)",
                                              nullptr, nullptr, nullptr);
                                 sqlite3_close(db);
                               },
                               u"it is no hash cache"}),
    [](const ::testing::TestParamInfo<BadStore>& info) { return std::string(info.param.name); });

// A store another program holds locked: the run waits a while, then goes on without it.
TEST_F(HashCacheTest, AStoreLockedByAnotherProgramIsGivenUp) {
  writeTrio();
  const std::vector<std::u16string> uncached = run(true);
  cache_.reset();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(utf16ToUtf8(storePath_).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  reopen();
  cache_->setBusyTimeout(50);
  EXPECT_EQ(run(true), uncached);
  EXPECT_EQ(run(true), uncached);
  sqlite3_close(other);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], u"hash cache " + storePath_ + u" not used: database is locked");
}

// A store of an older format is rebuilt empty, and used.
TEST_F(HashCacheTest, AStoreOfAnOlderFormatIsRebuilt) {
  writeTrio();
  run(true);
  cache_.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(utf16ToUtf8(storePath_).c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  reopen();
  run(true);
  EXPECT_EQ(platform_.opened().count(at("a/x")), 1u);
  run(true);
  EXPECT_EQ(platform_.opened().count(at("a/x")), 0u);
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

// Values no run of ours wrote (cut short, or longer than their counts say) are taken as no
// entry: the files are read again, listed as without the cache, and remembered anew.
TEST_F(HashCacheTest, ValuesNoRunWroteAreTakenAsNone) {
  for (const char* spoil : {"substr(value, 1, length(value) - 1)", "value || x'00'", "x'ff'"}) {
    SCOPED_TRACE(spoil);
    fs::remove_all(tree_.path() / "a");
    writeTrio();
    const std::vector<std::u16string> uncached = run(false);
    run(true);
    cache_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(utf16ToUtf8(storePath_).c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("UPDATE files SET value = ") + spoil;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    reopen();
    EXPECT_EQ(run(true), uncached);
    EXPECT_EQ(platform_.opened().size(), 3u);
    EXPECT_EQ(run(true), uncached);
    EXPECT_EQ(platform_.opened().size(), 0u);
  }
  EXPECT_EQ(warnings_, std::vector<std::u16string>{});
}

// A store that cannot be written: a read-only file system (root writes any file), or for
// others a file without write permission.
TEST_F(HashCacheTest, AReadOnlyStoreIsNotUsed) {
  writeTrio();
  const std::vector<std::u16string> uncached = run(true);
  cache_.reset();
  const fs::path folder = store_.path();
  if (::geteuid() == 0) {
    const std::string from = (folder / "hashes.sqlite").string();
    const fs::path mounted = folder / "ro";
    fs::create_directories(mounted);
    const std::string mount =
        "mount -t tmpfs -o size=4m tmpfs '" + mounted.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "root, and no tmpfs can be mounted";
    fs::copy_file(from, mounted / "hashes.sqlite");
    const std::string readOnly = "mount -o remount,ro '" + mounted.string() + "'";
    const int remounted = std::system(readOnly.c_str());
    storePath_ = u16((mounted / "hashes.sqlite").string());
    if (remounted == 0) {
      reopen();
      EXPECT_EQ(run(true), uncached);
      EXPECT_EQ(run(true), uncached);
    }
    cache_.reset();
    ASSERT_EQ(std::system(("umount '" + mounted.string() + "'").c_str()), 0);
    ASSERT_EQ(remounted, 0);
  } else {
    fs::permissions(folder / "hashes.sqlite", fs::perms::owner_read, fs::perm_options::replace);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    reopen();
    EXPECT_EQ(run(true), uncached);
    EXPECT_EQ(run(true), uncached);
    cache_.reset();
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  }
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], u"hash cache " + storePath_ + u" not used: it cannot be written");
}

}  // namespace
}  // namespace twinnow::testing

#endif
