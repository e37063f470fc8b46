#ifndef TWINNOW_SEARCH_HASH_CACHE_H_
#define TWINNOW_SEARCH_HASH_CACHE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/platform.h"
#include "search/content_classes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace twinnow {

// What one file hashes to in one mode, as a run computed it.
struct CachedHashes {
  // The digest of each stage the comparison read, first to last.
  std::vector<StageDigest> stages;
  // The MD5 hash text, one byte per character; empty when none was computed.
  std::string md5;
};

// Which of an entry's values a lookup means. Files shorter than two fast chunks are compared
// and hashed alike in both modes, so one value serves both.
enum class CacheSlot { kBoth, kFull, kFast };
CacheSlot cacheSlot(std::uint64_t size, bool fast, std::uint64_t fastChunk);

// What the walk saw of a file: an entry is used only when all of it matches.
struct CachedFile {
  // Its path, long-path form, asked for only when needed (its file system's identity, and its
  // folder, kept for pruning).
  std::function<std::u16string()> path;
  FileIdentity id;  // device and file number as the walk gave them
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;   // FILETIME units
  std::uint64_t changeTime = 0;  // FILETIME units
};

// Digests remembered between runs in an SQLite store, keyed by the file's identity: a lasting
// identity of its file system, its file number, size, write time and change time. Entries of
// files not seen for kKeepDays, or whose folder is gone, are pruned once a day. Used by one
// thread at a time. A store that cannot be opened, read or written is given up for the rest of
// the run with one warning; every call is then a miss or does nothing.
class HashCache {
 public:
  using Warn = std::function<void(const std::u16string& text)>;
  static constexpr int kKeepDays = 60;

  // The store at `path` (plain form), created when missing and rebuilt empty when it holds
  // another format or another stage layout.
  HashCache(Platform& platform, std::u16string path, Warn warn);
  ~HashCache();
  HashCache(const HashCache&) = delete;
  HashCache& operator=(const HashCache&) = delete;

  const std::u16string& path() const { return path_; }
  // Whether the store can be used: it is opened at the first call (a run that compares nothing
  // never opens it), and false from the first failure on.
  bool usable();

  // A run begins: files changed less than the settling time before now are not remembered,
  // since a change within the file system's time resolution would leave their stamps as they
  // are.
  void beginRun();
  // The settling time, FILETIME units (3 s unless set; tests set 0).
  void setSettleTime(std::uint64_t units) { settle_ = units; }
  // How long to wait for another program's lock before giving the store up (10 s unless set
  // before the store is first used).
  void setBusyTimeout(int milliseconds) { busyMilliseconds_ = milliseconds; }

  // The entry of `file` in `slot`, when one matches it in every field.
  bool find(const CachedFile& file, CacheSlot slot, CachedHashes* found);
  // Remembers what a run computed of `file`, merged with what the entry already holds.
  void remember(const CachedFile& file, CacheSlot slot, const CachedHashes& hashes);
  // Writes what is pending and prunes when due.
  void endRun();
  // The lookups of a batch share one read of the store instead of locking it each; what they
  // leave to write waits for the end. Batches nest: only the outermost counts. A batch's misses are
  // known to need no read of the store when their files are remembered, until the next batch.
  void beginBatch();
  void endBatch();

  struct Figures {
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
  };
  bool figures(Figures* figures);

 private:
  struct Row;
  struct Statements;
  void open();
  bool fail(const char* what);
  bool exec(const char* sql);
  bool prepare();
  // The first column of the first row `sql` gives; -1 when it fails.
  int integerOf(const char* sql);
  bool current();
  bool rebuild();
  std::int64_t volumeOf(const CachedFile& file);
  bool load(std::int64_t volume, std::uint64_t file, Row* row);
  void flushIfFull();
  bool flush();
  std::int64_t folderId(const std::string& folder);
  bool pruneIfDue();

  Platform& platform_;
  std::u16string path_;
  Warn warn_;
  bool opened_ = false;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> statements_;
  std::uint64_t settle_ = 3 * 10000000ULL;
  int busyMilliseconds_ = 10000;
  std::uint64_t runStart_ = 0;
  std::int64_t today_ = 0;
  // Device number -> the store's volume id, found once per run.
  std::unordered_map<std::uint64_t, std::int64_t> volumes_;
  std::unordered_map<std::string, std::int64_t> folders_;
  // Written at the next flush, by volume and file number.
  std::map<std::pair<std::int64_t, std::uint64_t>, Row> pending_;
  // About what pending_ holds, in bytes: written when it grows past kFlushBytes.
  std::size_t pendingBytes_ = 0;
  // Batches begun and not yet ended (they nest), and whether the outermost holds a read.
  int batches_ = 0;
  bool reading_ = false;
  // The last batch's lookups that found no entry of their file.
  std::set<std::pair<std::int64_t, std::uint64_t>> absent_;
};

// Where the store lives unless another is asked for: $XDG_CACHE_HOME/twinnow/ (~/.cache/twinnow/
// without it), on NT %LOCALAPPDATA%\Twinnow\; its folders are created when missing.
Status defaultCachePath(Platform& platform, std::u16string* path);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_HASH_CACHE_H_
