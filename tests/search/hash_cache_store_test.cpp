// The store as a file: shared, pruned, spoiled. Not in a build without SQLite.
#include "search/hash_cache.h"

// The tests change files as POSIX systems let them (inode numbers, mounts).
#if !defined(TWINNOW_NO_HASH_CACHE) && !defined(_WIN32)

#include "hash_cache_fixture.h"

namespace twinnow::testing {
namespace {

// A suite of its own: a fixture belongs to the file it is defined in.
class HashCacheStoreTest : public HashCacheTest {};

// Runs at once share one store: neither gives it up.
TEST_F(HashCacheStoreTest, TwoRunsAtOnceShareTheStore) {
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
TEST_F(HashCacheStoreTest, EntriesNotSeenForLongOrOfFoldersGoneArePruned) {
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
TEST_F(HashCacheStoreTest, AStoreLockedByAnotherProgramIsGivenUp) {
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
TEST_F(HashCacheStoreTest, AStoreOfAnOlderFormatIsRebuilt) {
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
TEST_F(HashCacheStoreTest, ValuesNoRunWroteAreTakenAsNone) {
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
TEST_F(HashCacheStoreTest, AReadOnlyStoreIsNotUsed) {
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
