#ifndef TWINNOW_SEARCH_HASH_CACHE_H_
#define TWINNOW_SEARCH_HASH_CACHE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/platform.h"
#include "search/content_classes.h"
#include "search/record_path.h"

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
  // Its path, long-path form (its file system's identity, and its folder, kept for pruning):
  // read during the call only.
  const RecordPath* path = nullptr;
  FileIdentity id;  // device and file number as the walk gave them
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;   // FILETIME units
  std::uint64_t changeTime = 0;  // FILETIME units
};

// Digests remembered between runs in an SQLite store, keyed by the file's identity: a lasting
// identity of its file system, its file number, size, write time and change time. Entries of
// files not seen for kKeepDays, or whose folder is gone, are pruned once a day. Used by one
// thread at a time; its writes go on a thread of their own. A store that cannot be opened, read or
// written is given up for the rest of the run with one warning; every call is then a miss or does
// nothing.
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
  // are. Every later change of a file that settled moves its change time, so what the run reads
  // of it (after this call) is what its entry's key stands for, with no check once read.
  void beginRun();
  // The settling time, FILETIME units (3 s unless set; tests set 0).
  void setSettleTime(std::uint64_t units) { settle_ = units; }
  // Where beginRun takes "now" from, FILETIME units; the system clock unless set (tests fix it).
  void setClock(std::function<std::uint64_t()> now) { clock_ = std::move(now); }
  // Whether files small enough to be read whole in one batch read are remembered too (not unless
  // set). Reading such a file again costs less than its entry: over a million of them the first
  // run took 1.8 times a run without the store, to save a fifth of each later run. Tests set it
  // to reach the path, which a store that writes whole groups at once could make worth it.
  void setRemembersWholeReads(bool remembers) { remembersWholeReads_ = remembers; }
  bool remembersWholeReads() const { return remembersWholeReads_; }
  // How long to wait for another program's lock before giving the store up (10 s unless set
  // before the store is first used).
  void setBusyTimeout(int milliseconds) { busyMilliseconds_ = milliseconds; }

  // Whether the store held no entry when the run first asked it: every lookup is then a miss.
  bool heldNothing() { return usable() && heldNone(); }
  // The entry of `file` in `slot`, when one matches it in every field.
  bool find(const CachedFile& file, CacheSlot slot, CachedHashes* found);
  // Remembers what a run computed of `file` (stage digests, an MD5 text or both), merged with
  // what the entry already holds.
  void remember(const CachedFile& file, CacheSlot slot, std::span<const StageDigest> stages,
                std::string_view md5);
  void remember(const CachedFile& file, CacheSlot slot, const CachedHashes& hashes) {
    remember(file, slot, hashes.stages, hashes.md5);
  }
  // The run will look up `files` files of the size of `file` on its file system: the store's
  // entries of that size there are read with one query (unless they are many more), and the
  // lookups of those files ask the store nothing more.
  void preload(const CachedFile& file, std::size_t files);
  // Writes what is pending, on a thread of its own which the next use of the store (or its
  // close) waits for; prunes when due, and then waits for the write.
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
  struct Loaded;
  // What the store's entries are ordered by: volume, size, file number. A run meets its files
  // by size, so that what it writes lands in a few places of the store, and the entries of one
  // size group are read together.
  struct Key {
    std::int64_t volume = 0;
    std::uint64_t size = 0;
    std::uint64_t file = 0;
    auto operator<=>(const Key&) const = default;
  };
  void open();
  bool fail(const char* what);
  bool exec(const char* sql);
  bool prepare();
  // The first column of the first row `sql` gives; -1 when it fails.
  int integerOf(const char* sql);
  bool current();
  bool rebuild();
  std::int64_t volumeOf(const CachedFile& file);
  bool load(const Key& key, Row* row);
  // The entry of `key` as the store holds it (read at once or asked for), into `row`; false when
  // there is none (or the store failed).
  bool storedEntryOf(const Key& key, Row* row);
  // What the run's thread hands the writing thread of one file it remembered or found, with no
  // allocation of its own: the rows, their folders and what the store holds already are worked
  // out there.
  struct Handed {
    Key key;
    std::uint64_t lastWrite = 0;
    std::uint64_t changeTime = 0;
    // Where its stage digests, MD5 text and folder are in the handover's shared buffers.
    std::uint32_t stagesAt = 0;
    std::uint32_t stageCount = 0;
    std::uint32_t textAt = 0;
    std::uint32_t textLength = 0;
    std::uint32_t folderAt = 0;
    std::uint32_t folderLength = 0;
    int slot = 0;
    // Found, not computed: only the day it was seen and its folder are new.
    bool touch = false;
  };
  struct Handover {
    std::vector<Handed> files;
    std::vector<StageDigest> stages;
    std::string texts;
    std::u16string folders;
    bool empty() const { return files.empty(); }
    // Keeps what the buffers have grown to: the next handover is about as large.
    void clear() {
      files.clear();
      stages.clear();
      texts.clear();
      folders.clear();
    }
  };
  void hand(const Key& key, const CachedFile& file, int slot, std::span<const StageDigest> stages,
            std::string_view md5, bool touch);
  void flushIfFull();
  // Writes what is pending; when `aside`, on a thread of its own, which the next use of the
  // store waits for (settle).
  bool flush(bool aside = false);
  // Waits for a write begun aside; false when the store is given up (that write failed).
  bool settle();
  // Done with the rows written: what they make stale is forgotten.
  void forgetWritten();
  struct KeyHash;
  using Rows = std::unordered_map<Key, Row, KeyHash>;
  // Writes what `handed` holds in one transaction, in the store's order, merged with the
  // store's entries of the same files: the reason when it fails, else empty.
  std::string write(const Handover& handed);
  // The rows of `handed`, one a file; false when a folder cannot be added.
  bool rowsOf(const Handover& handed, Rows* rows);
  std::int64_t folderId(const std::string& folder);
  bool pruneIfDue();
  // The day the store was last pruned, as last read; pruning is due on a later day.
  std::int64_t prunedDay_ = 0;
  // Whether the store held no entry when the run first asked it: the run's lookups are then all
  // misses, which it need not ask for.
  bool heldNone();

  Platform& platform_;
  std::u16string path_;
  Warn warn_;
  bool opened_ = false;
  sqlite3* db_ = nullptr;
  // A second connection for the run's lookups, so that they need not wait for a write aside.
  sqlite3* reader_ = nullptr;
  // A failure of the reader: one warning, as any other.
  bool failRead();
  std::unique_ptr<Statements> statements_;
  std::uint64_t settle_ = 3 * 10000000ULL;
  bool remembersWholeReads_ = false;
  std::function<std::uint64_t()> clock_;
  int busyMilliseconds_ = 10000;
  std::uint64_t runStart_ = 0;
  std::int64_t today_ = 0;
  // heldNone(): unknown (-1), false (0) or true (1).
  int heldNone_ = -1;
  // Device number -> the store's volume id, found once per run.
  std::unordered_map<std::uint64_t, std::int64_t> volumes_;
  std::pair<std::uint64_t, std::int64_t> lastVolume_;
  // The store's folder ids, on the writing thread.
  std::unordered_map<std::string, std::int64_t> folders_;
  // Volume id and size -> the store's entries of that size there, read at once (preload), and
  // how many they are in all.
  std::map<std::pair<std::int64_t, std::uint64_t>, std::unique_ptr<Loaded>> loaded_;
  std::size_t loadedEntries_ = 0;
  // The rows a write makes, by volume and file number.
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::uint64_t>()((key.file * 0x9E3779B97F4A7C15ULL + key.size) ^
                                        static_cast<std::uint64_t>(key.volume));
    }
  };
  // Written at the next flush.
  Handover pending_;
  // A write aside: its thread, what it writes (changed by neither thread meanwhile), whether it
  // is done and how it failed.
  std::thread writer_;
  Handover writing_;
  std::atomic<bool> written_{true};
  std::string writeFailure_;
  // About what pending_ holds, in bytes: written when it grows past kFlushBytes.
  std::size_t pendingBytes_ = 0;
  // Batches begun and not yet ended (they nest), and whether the outermost holds a read (begun
  // at its first query).
  int batches_ = 0;
  bool reading_ = false;
  // The last batch's lookups that found no entry of their file.
  std::set<Key> absent_;
};

// Where the store lives unless another is asked for: $XDG_CACHE_HOME/twinnow/ (~/.cache/twinnow/
// without it), on NT %LOCALAPPDATA%\Twinnow\; its folders are created when missing.
Status defaultCachePath(Platform& platform, std::u16string* path);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_HASH_CACHE_H_
