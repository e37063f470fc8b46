#include "search/hash_cache.h"

#ifndef TWINNOW_NO_HASH_CACHE
#include <sqlite3.h>
#endif

#include <algorithm>
#include <chrono>
#include <string>

#include "search/hash.h"
#include "search/hash_cache_rows.h"
#include "search/hash_cache_store.h"
#include "search/sqlite_values.h"
#include "util/utf8.h"

namespace twinnow {

CacheSlot cacheSlot(std::uint64_t size, bool fast, std::uint64_t fastChunk) {
  if (fastTailStart(size, fastChunk) == 0 && size <= kFullViewLength) return CacheSlot::kBoth;
  return fast ? CacheSlot::kFast : CacheSlot::kFull;
}

#ifndef TWINNOW_NO_HASH_CACHE

namespace {

// Raised whenever what an entry holds changes meaning; an older store is rebuilt empty, a newer
// one left alone.
constexpr int kFormat = 3;

constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ULL;
constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
// A size group of fewer files asks for each; a preload reads at most this many entries, or
// kPreloadRatio times the files to look up, whichever is more. What it holds is let go past
// kLoadedMost entries.
constexpr std::size_t kPreloadFrom = 4;
constexpr std::size_t kPreloadRows = 64;
constexpr std::size_t kPreloadRatio = 8;
constexpr std::size_t kLoadedMost = 1 << 18;

// What the stages are: an entry's digests hold only under the tuning they were taken with.
std::string stageLayout() {
  const CompareTuning tuning;
  return std::to_string(tuning.block) + "/" + std::to_string(tuning.firstStage) + "/" +
         std::to_string(tuning.largestStage) + "/" + std::to_string(tuning.piece) + "/" +
         std::to_string(kFastChunkLength);
}

// sqlite3_step, tried again while another connection holds a lock the busy handler is not asked
// about (one setting a new store up), up to `milliseconds`.
int stepPatiently(sqlite3_stmt* statement, int milliseconds) {
  int step = SQLITE_BUSY;
  for (int waited = 0;; waited += 10) {
    step = sqlite3_step(statement);
    if ((step & 0xff) != SQLITE_BUSY || waited >= milliseconds) return step;
    sqlite3_reset(statement);
    sqlite3_sleep(10);
  }
}

// Days since 1970-01-01 UTC: what an entry's last sight is counted in.
std::int64_t daysNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() / 86400;
}

// FNV-1a of a folder's path: what the folders are looked up by.
std::int64_t pathHash(const std::string& path) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return signedOf(hash);
}

}  // namespace

HashCache::HashCache(Platform& platform, std::u16string path, Warn warn)
    : platform_(platform), path_(std::move(path)), warn_(std::move(warn)) {}

bool HashCache::usable() {
  if (!opened_) {
    opened_ = true;
    open();
  }
  return db_ != nullptr;
}

void HashCache::open() {
  const std::string name = utf16ToUtf8(path_);
  if (sqlite3_open_v2(name.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    fail(nullptr);
    return;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyMilliseconds_);
  // What a run wrote stays in the write-ahead log until a later write fills it: moving it into
  // the store at every close costs a sync of both, more than a small run's whole work.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    fail("it cannot be written");
    return;
  }
  // WAL lets runs at once read while one writes.
  sqlite3_stmt* mode = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) != SQLITE_OK ||
      stepPatiently(mode, busyMilliseconds_) != SQLITE_ROW) {
    sqlite3_finalize(mode);
    fail(nullptr);
    return;
  }
  const std::string journal = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
  sqlite3_finalize(mode);
  if (journal != "wal") {
    fail("it cannot be shared");
    return;
  }
  // The log is cut back after each checkpoint, so that one large write leaves no large file.
  if (!exec("PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=4194304")) return;

  const int format = integerOf("PRAGMA user_version");
  const int tables = integerOf("SELECT count(*) FROM sqlite_schema");
  if (format < 0 || tables < 0) {
    fail(nullptr);
    return;
  }
  if (format > kFormat) {
    fail("it was written by a newer version");
    return;
  }
  // Another program's database, named by mistake, is left alone.
  if (format == 0 && tables > 0) {
    fail("it is no hash cache");
    return;
  }
  if (format == kFormat && current()) {
    if (prepare()) prunedDay_ = integerOf("SELECT value FROM meta WHERE name='pruned'");
    return;
  }
  if (rebuild() && prepare()) prunedDay_ = daysNow();
}

int HashCache::integerOf(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
      stepPatiently(statement, busyMilliseconds_) == SQLITE_ROW) {
    value = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  return value;
}

bool HashCache::current() {
  if (integerOf("PRAGMA user_version") != kFormat) return false;
  sqlite3_stmt* layout = nullptr;
  bool same = false;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE name='layout'", -1, &layout, nullptr) ==
          SQLITE_OK &&
      stepPatiently(layout, busyMilliseconds_) == SQLITE_ROW) {
    same = columnBlob(layout, 0) == stageLayout();
  }
  sqlite3_finalize(layout);
  return same;
}

HashCache::~HashCache() {
  if (db_ != nullptr) flush();
  if (writer_.joinable()) writer_.join();
  statements_.reset();
  sqlite3_close_v2(reader_);
  sqlite3_close_v2(db_);
}

bool HashCache::fail(const char* what) {
  if (writer_.joinable()) writer_.join();
  std::string reason = what != nullptr ? what : db_ != nullptr ? sqlite3_errmsg(db_) : "no memory";
  statements_.reset();
  sqlite3_close_v2(reader_);
  reader_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
  reading_ = false;
  pending_.clear();
  pendingBytes_ = 0;
  if (warn_) warn_(u"hash cache " + path_ + u" not used: " + utf8ToUtf16(reason));
  return false;
}

bool HashCache::failRead() {
  const std::string why = reader_ != nullptr ? sqlite3_errmsg(reader_) : "no memory";
  return fail(why.c_str());
}

bool HashCache::exec(const char* sql) {
  if (db_ == nullptr) return false;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(nullptr);
  return true;
}

bool HashCache::rebuild() {
  const std::string layout = stageLayout();
  // Another run may have rebuilt it meanwhile.
  if (!exec("BEGIN IMMEDIATE")) return false;
  if (current()) return exec("COMMIT");
  const std::string sql =
      "DROP TABLE IF EXISTS files; DROP TABLE IF EXISTS folders; DROP TABLE IF EXISTS volumes;"
      "DROP TABLE IF EXISTS meta;"
      "CREATE TABLE meta(name TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID;"
      "CREATE TABLE volumes(kind INTEGER NOT NULL, identity INTEGER NOT NULL, id INTEGER NOT NULL,"
      " PRIMARY KEY(kind, identity)) WITHOUT ROWID;"
      // Found by a hash of the path, so that the path is not kept twice.
      "CREATE TABLE folders(id INTEGER PRIMARY KEY, hash INTEGER NOT NULL, path BLOB NOT NULL);"
      "CREATE INDEX folders_by_hash ON folders(hash);"
      // The change time is kept as its distance from the write time: mostly 0, which takes no
      // room. The values are one blob, which takes one column's header.
      "CREATE TABLE files(volume INTEGER NOT NULL, file INTEGER NOT NULL, size INTEGER NOT NULL,"
      " written INTEGER NOT NULL, changed INTEGER NOT NULL, seen INTEGER NOT NULL,"
      " folder INTEGER NOT NULL, value BLOB NOT NULL, PRIMARY KEY(volume, size, file))"
      " WITHOUT ROWID;"
      "INSERT INTO meta VALUES('layout', CAST('" +
      layout + "' AS BLOB)), ('pruned', " + std::to_string(daysNow()) + ");" +
      "PRAGMA user_version=" + std::to_string(kFormat) +
      ";"
      "COMMIT;";
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(nullptr);
  }
  return true;
}

bool HashCache::prepare() {
  statements_ = std::make_unique<Statements>();
  const auto merge = [](sqlite3_context* context, int, sqlite3_value** values) {
    const auto blob = [](sqlite3_value* value) {
      const void* bytes = sqlite3_value_blob(value);
      const int length = sqlite3_value_bytes(value);
      return bytes == nullptr || length <= 0 ? std::string_view{}
                                             : std::string_view(static_cast<const char*>(bytes),
                                                                static_cast<std::size_t>(length));
    };
    const std::string merged = mergeValues(blob(values[0]), blob(values[1]));
    sqlite3_result_blob(context, merged.data(), static_cast<int>(merged.size()), SQLITE_TRANSIENT);
  };
  if (sqlite3_create_function_v2(db_, "merge_values", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                 nullptr, merge, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(nullptr);
  }
  Statements& s = *statements_;
  if (sqlite3_open_v2(utf16ToUtf8(path_).c_str(), &reader_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    return failRead();
  }
  sqlite3_busy_timeout(reader_, busyMilliseconds_);
  const struct {
    sqlite3_stmt** statement;
    const char* sql;
  } reads[] = {
      {&s.select,
       "SELECT written, changed, seen, value FROM files WHERE volume=? AND size=? AND file=?"},
      {&s.scan, "SELECT file, written, changed, seen, value FROM files WHERE volume=? AND size=?"},
  };
  for (const auto& one : reads) {
    if (sqlite3_prepare_v3(reader_, one.sql, -1, SQLITE_PREPARE_PERSISTENT, one.statement,
                           nullptr) != SQLITE_OK) {
      return failRead();
    }
  }
  const struct {
    sqlite3_stmt** statement;
    const char* sql;
  } all[] = {
      // What the store holds of the same file, as the row has it, is merged in.
      {&s.insert,
       "INSERT INTO files VALUES(?,?,?,?,?,?,?,?) ON CONFLICT(volume, size, file) DO UPDATE SET"
       " value=CASE WHEN written=excluded.written AND changed=excluded.changed"
       " THEN merge_values(value, excluded.value) ELSE excluded.value END,"
       " written=excluded.written, changed=excluded.changed, seen=excluded.seen,"
       " folder=excluded.folder"},
      {&s.touch,
       "UPDATE files SET seen=?, folder=? WHERE volume=? AND file=? AND size=? AND written=?"
       " AND changed=?"},
      {&s.findFolder, "SELECT id FROM folders WHERE hash=? AND path=?"},
      {&s.addFolder, "INSERT INTO folders(hash, path) VALUES(?,?)"},
      {&s.findVolume, "SELECT id FROM volumes WHERE kind=? AND identity=?"},
      {&s.addVolume,
       "INSERT INTO volumes VALUES(?1, ?2, (SELECT coalesce(max(id), 0) + 1 FROM volumes))"},
  };
  for (const auto& one : all) {
    if (sqlite3_prepare_v3(db_, one.sql, -1, SQLITE_PREPARE_PERSISTENT, one.statement, nullptr) !=
        SQLITE_OK) {
      return fail(nullptr);
    }
  }
  return true;
}

void HashCache::beginRun() {
  // A write of an earlier run is done before this one's state is set up.
  settle();
  if (clock_) {
    runStart_ = clock_();
  } else {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto units = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    runStart_ =
        static_cast<std::uint64_t>(units) + kSecondsFrom1601To1970 * kFileTimeUnitsPerSecond;
  }
  today_ = daysNow();
  heldNone_ = -1;
  volumes_.clear();
  lastVolume_ = {};
  folders_.clear();
  loaded_.clear();
  loadedEntries_ = 0;
}

std::int64_t HashCache::volumeOf(const CachedFile& file) {
  // Mostly the one asked for last.
  if (lastVolume_.second != 0 && lastVolume_.first == file.id.volume) return lastVolume_.second;
  const auto known = volumes_.find(file.id.volume);
  if (known != volumes_.end()) {
    lastVolume_ = *known;
    return known->second;
  }
  // The file system's lasting identity; the device number where it has none.
  std::uint64_t identity = 0;
  std::int64_t kind = 1;
  if (file.path == nullptr || !platform_.volumeIdentity(file.path->text(), &identity).ok()) {
    identity = file.id.volume;
    kind = 0;
  }
  if (!settle()) return 0;
  Statements& s = *statements_;
  std::int64_t id = 0;
  // Found, or added and then found: another run may add it meanwhile.
  for (sqlite3_stmt* step : {s.findVolume, s.addVolume, s.findVolume}) {
    sqlite3_reset(step);
    sqlite3_bind_int64(step, 1, kind);
    sqlite3_bind_int64(step, 2, signedOf(identity));
    const int done = sqlite3_step(step);
    if (step == s.findVolume && done == SQLITE_ROW) {
      id = sqlite3_column_int64(step, 0);
      break;
    }
    const bool taken = step == s.addVolume && done == SQLITE_CONSTRAINT_PRIMARYKEY;
    if (done != SQLITE_ROW && done != SQLITE_DONE && !taken) {
      fail(nullptr);
      return 0;
    }
  }
  sqlite3_reset(s.findVolume);
  sqlite3_reset(s.addVolume);
  if (id == 0) {
    fail("its file systems cannot be told apart");
    return 0;
  }
  volumes_[file.id.volume] = id;
  return id;
}

bool HashCache::load(const Key& key, Row* row) {
  if (db_ == nullptr) return false;
  // The lookups of a batch share one read.
  if (batches_ > 0 && !reading_) {
    if (sqlite3_exec(reader_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return failRead();
    reading_ = true;
  }
  sqlite3_stmt* select = statements_->select;
  sqlite3_reset(select);
  sqlite3_bind_int64(select, 1, key.volume);
  sqlite3_bind_int64(select, 2, signedOf(key.size));
  sqlite3_bind_int64(select, 3, signedOf(key.file));
  const int step = sqlite3_step(select);
  if (step == SQLITE_DONE) return false;
  if (step != SQLITE_ROW) return failRead();
  row->size = key.size;
  row->lastWrite = static_cast<std::uint64_t>(sqlite3_column_int64(select, 0));
  row->changeTime = row->lastWrite + static_cast<std::uint64_t>(sqlite3_column_int64(select, 1));
  row->seen = sqlite3_column_int64(select, 2);
  row->value = columnBlob(select, 3);
  sqlite3_reset(select);
  return true;
}

bool HashCache::heldNone() {
  if (heldNone_ < 0 && reader_ != nullptr) {
    sqlite3_stmt* any = nullptr;
    heldNone_ = 0;
    if (sqlite3_prepare_v2(reader_, "SELECT 1 FROM files LIMIT 1", -1, &any, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(any) == SQLITE_DONE) {
      heldNone_ = 1;
    }
    sqlite3_finalize(any);
  }
  return heldNone_ == 1;
}

void HashCache::preload(const CachedFile& file, std::size_t files) {
  if (files < kPreloadFrom || !usable() || !file.id.known || file.changeTime == 0) return;
  if (heldNone()) return;
  const std::int64_t volume = volumeOf(file);
  const std::pair<std::int64_t, std::uint64_t> where{volume, file.size};
  if (loaded_.count(where) != 0 || db_ == nullptr) return;
  // What the lookups take is forgotten once much is held: a run meets each size once.
  if (loadedEntries_ > kLoadedMost) {
    loaded_.clear();
    loadedEntries_ = 0;
  }
  auto loaded = std::make_unique<Loaded>();
  const std::size_t most = std::max(kPreloadRows, files * kPreloadRatio);
  sqlite3_stmt* scan = statements_->scan;
  sqlite3_reset(scan);
  sqlite3_bind_int64(scan, 1, volume);
  sqlite3_bind_int64(scan, 2, signedOf(file.size));
  std::size_t read = 0;
  int step = SQLITE_DONE;
  while ((step = sqlite3_step(scan)) == SQLITE_ROW && read++ < most) {
    LoadedEntries::Entry entry;
    entry.file = static_cast<std::uint64_t>(sqlite3_column_int64(scan, 0));
    entry.size = file.size;
    entry.lastWrite = static_cast<std::uint64_t>(sqlite3_column_int64(scan, 1));
    entry.changeTime = entry.lastWrite + static_cast<std::uint64_t>(sqlite3_column_int64(scan, 2));
    entry.seen = sqlite3_column_int64(scan, 3);
    const void* value = sqlite3_column_blob(scan, 4);
    const int length = sqlite3_column_bytes(scan, 4);
    loaded->add(entry, value == nullptr || length <= 0
                           ? std::string_view{}
                           : std::string_view(static_cast<const char*>(value),
                                              static_cast<std::size_t>(length)));
  }
  sqlite3_reset(scan);
  if (step != SQLITE_ROW && step != SQLITE_DONE) {
    failRead();
    return;
  }
  // Far more entries of this size than files to look up: those are asked for one by one.
  if (step == SQLITE_ROW) return;
  loaded->index();
  loadedEntries_ += loaded->size();
  loaded_[where] = std::move(loaded);
}

bool HashCache::storedEntryOf(const Key& key, Row* row) {
  const auto loaded = loaded_.find({key.volume, key.size});
  if (loaded != loaded_.end()) {
    const LoadedEntries::Entry* entry = loaded->second->find(key.file);
    if (entry == nullptr) return false;
    row->size = entry->size;
    row->lastWrite = entry->lastWrite;
    row->changeTime = entry->changeTime;
    row->seen = entry->seen;
    row->value = loaded->second->valueOf(*entry);
    return true;
  }
  if (absent_.count(key) != 0) return false;
  if (load(key, row)) return true;
  if (db_ != nullptr) absent_.insert(key);
  return false;
}

std::int64_t HashCache::folderId(const std::string& folder) {
  const auto known = folders_.find(folder);
  if (known != folders_.end()) return known->second;
  Statements& s = *statements_;
  // Found, or added.
  sqlite3_reset(s.findFolder);
  sqlite3_bind_int64(s.findFolder, 1, pathHash(folder));
  bindBlob(s.findFolder, 2, folder);
  const int step = sqlite3_step(s.findFolder);
  std::int64_t id = 0;
  if (step == SQLITE_ROW) {
    id = sqlite3_column_int64(s.findFolder, 0);
  } else if (step == SQLITE_DONE) {
    sqlite3_reset(s.addFolder);
    sqlite3_bind_int64(s.addFolder, 1, pathHash(folder));
    bindBlob(s.addFolder, 2, folder);
    if (sqlite3_step(s.addFolder) == SQLITE_DONE) id = sqlite3_last_insert_rowid(db_);
  }
  sqlite3_reset(s.findFolder);
  sqlite3_reset(s.addFolder);
  if (id != 0) folders_[folder] = id;
  return id;
}

bool HashCache::find(const CachedFile& file, CacheSlot slot, CachedHashes* found) {
  if (!usable() || !file.id.known || file.changeTime == 0 || heldNone()) return false;
  const std::int64_t volume = volumeOf(file);
  if (db_ == nullptr) return false;
  const Key key{volume, file.size, file.id.file};
  Row stored;
  std::string_view value;
  // Most lookups are of entries read at once: their values are taken where they lie.
  const auto loaded = loaded_.find({key.volume, key.size});
  if (loaded != loaded_.end()) {
    const LoadedEntries::Entry* entry = loaded->second->find(key.file);
    if (entry == nullptr || entry->lastWrite != file.lastWrite ||
        entry->changeTime != file.changeTime) {
      return false;
    }
    stored.seen = entry->seen;
    value = loaded->second->valueOf(*entry);
  } else {
    if (!storedEntryOf(key, &stored) || !stored.matches(file)) return false;
    value = stored.value;
  }
  std::string_view parts[4];
  if (!valueParts(value, parts)) return false;
  const int s = slotIndex(slot);
  found->stages = decodeStages(parts[2 * s]);
  found->md5.assign(parts[2 * s + 1]);
  if (found->stages.empty() && found->md5.empty()) return false;
  // Seen today, in the folder it is in now: pruning keeps it.
  if (stored.seen != today_) hand(key, file, s, {}, {}, true);
  return true;
}

void HashCache::remember(const CachedFile& file, CacheSlot slot,
                         std::span<const StageDigest> stages, std::string_view md5) {
  if (!usable() || !file.id.known || file.changeTime == 0) return;
  // A file changed just before the run could change again without its stamps moving.
  if (file.changeTime + settle_ > runStart_ || file.lastWrite + settle_ > runStart_) return;
  const std::int64_t volume = volumeOf(file);
  if (db_ == nullptr) return;
  if (md5.size() % 16 != 0) md5 = {};
  if (stages.empty() && md5.empty()) return;
  hand(Key{volume, file.size, file.id.file}, file, slotIndex(slot), stages, md5, false);
}

void HashCache::beginBatch() {
  if (batches_++ > 0 || !usable()) return;
  absent_.clear();
}

void HashCache::endBatch() {
  if (batches_ == 0 || --batches_ > 0) return;
  if (reading_) {
    reading_ = false;
    if (sqlite3_exec(reader_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      failRead();
      return;
    }
  }
  flushIfFull();
}

void HashCache::endRun() {
  if (batches_ > 0) {
    batches_ = 1;
    endBatch();
  }
  absent_.clear();
  loaded_.clear();
  if (prunedDay_ < today_) {
    if (flush()) pruneIfDue();
  } else {
    flush(true);
  }
}

Status defaultCachePath(Platform& platform, std::u16string* path) {
  std::u16string folder;
  const Status found = platform.userCacheFolder(&folder);
  if (!found.ok()) return found;
  const bool posix = platform.isPosix();
  const char16_t separator = posix ? u'/' : u'\\';
  for (const std::u16string& step :
       {folder, folder + separator + (posix ? u"twinnow" : u"Twinnow")}) {
    const Status made = platform.createFolder(step);
    if (!made.ok()) return made;
  }
  *path = folder + separator + (posix ? u"twinnow" : u"Twinnow") + separator + u"hashes.sqlite";
  return Status::success();
}

#else  // TWINNOW_NO_HASH_CACHE: a build without SQLite runs as with --no-cache.

struct HashCache::Row {};
struct HashCache::Statements {};
struct HashCache::Loaded {};

HashCache::HashCache(Platform& platform, std::u16string path, Warn warn)
    : platform_(platform), path_(std::move(path)), warn_(std::move(warn)) {}
HashCache::~HashCache() = default;
bool HashCache::usable() { return false; }
void HashCache::beginRun() {}
bool HashCache::find(const CachedFile&, CacheSlot, CachedHashes*) { return false; }
void HashCache::remember(const CachedFile&, CacheSlot, std::span<const StageDigest>,
                         std::string_view) {}
void HashCache::preload(const CachedFile&, std::size_t) {}
void HashCache::endRun() {}
void HashCache::beginBatch() {}
void HashCache::endBatch() {}
bool HashCache::figures(Figures*) { return false; }
Status defaultCachePath(Platform&, std::u16string*) { return Status::failure(kErrorNotSupported); }

#endif  // TWINNOW_NO_HASH_CACHE

}  // namespace twinnow
