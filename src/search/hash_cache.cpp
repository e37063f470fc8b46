#include "search/hash_cache.h"

#ifndef TWINNOW_NO_HASH_CACHE
#include <sqlite3.h>
#endif

#include <chrono>
#include <string>

#include "search/hash.h"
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
constexpr int kFormat = 2;

constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ULL;
constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
// What entries waiting to be written may take: each write rewrites every page it touches, and
// the entries of a walk come in no order of the store's, so they are written in few large
// transactions.
constexpr std::size_t kFlushBytes = 32 * 1024 * 1024;
// What an entry waiting costs besides its values.
constexpr std::size_t kRowBytes = 160;

// What the stages are: an entry's digests hold only under the tuning they were taken with.
std::string stageLayout() {
  const CompareTuning tuning;
  return std::to_string(tuning.block) + "/" + std::to_string(tuning.firstStage) + "/" +
         std::to_string(tuning.largestStage) + "/" + std::to_string(tuning.piece) + "/" +
         std::to_string(kFastChunkLength);
}

std::string encodeStages(const std::vector<StageDigest>& stages) {
  std::string bytes;
  bytes.reserve(stages.size() * 16);
  for (const StageDigest& d : stages) {
    for (const std::uint64_t half : {d.high, d.low}) {
      for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>((half >> (8 * b)) & 0xff));
    }
  }
  return bytes;
}

std::vector<StageDigest> decodeStages(const std::string& bytes) {
  std::vector<StageDigest> stages(bytes.size() / 16);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    std::uint64_t halves[2] = {0, 0};
    for (int h = 0; h < 2; ++h) {
      for (int b = 7; b >= 0; --b) {
        halves[h] = (halves[h] << 8) |
                    static_cast<unsigned char>(bytes[i * 16 + static_cast<std::size_t>(h * 8 + b)]);
      }
    }
    stages[i] = {halves[0], halves[1]};
  }
  return stages;
}

std::int64_t signedOf(std::uint64_t value) { return static_cast<std::int64_t>(value); }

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

// The folder part of a path, separator included.
std::u16string_view folderOf(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"/\\");
  return cut == std::u16string_view::npos ? std::u16string_view{} : path.substr(0, cut + 1);
}

}  // namespace

struct HashCache::Row {
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;
  std::uint64_t changeTime = 0;
  std::int64_t seen = 0;
  std::int64_t folder = 0;
  // Where the folder id is still to be found (at the flush): the folder's path.
  std::string folderPath;
  std::string stages;
  std::string md5;
  std::string fastStages;
  std::string fastMd5;
  // Only its seen day and folder are new: the rest is the store's already.
  bool touchOnly = false;

  bool matches(const CachedFile& file) const {
    return size == file.size && lastWrite == file.lastWrite && changeTime == file.changeTime;
  }
  std::string& stagesOf(CacheSlot slot) { return slot == CacheSlot::kFast ? fastStages : stages; }
  std::string& md5Of(CacheSlot slot) { return slot == CacheSlot::kFast ? fastMd5 : md5; }
};

struct HashCache::Statements {
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* touch = nullptr;
  sqlite3_stmt* findFolder = nullptr;
  sqlite3_stmt* addFolder = nullptr;
  sqlite3_stmt* findVolume = nullptr;
  sqlite3_stmt* addVolume = nullptr;
  ~Statements() {
    for (sqlite3_stmt* s : {select, insert, touch, findFolder, addFolder, findVolume, addVolume}) {
      sqlite3_finalize(s);
    }
  }
};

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
      sqlite3_step(mode) != SQLITE_ROW) {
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
    prepare();
    return;
  }
  if (rebuild()) prepare();
}

int HashCache::integerOf(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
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
      sqlite3_step(layout) == SQLITE_ROW) {
    same = columnBlob(layout, 0) == stageLayout();
  }
  sqlite3_finalize(layout);
  return same;
}

HashCache::~HashCache() {
  if (db_ != nullptr) flush();
  statements_.reset();
  sqlite3_close_v2(db_);
}

bool HashCache::fail(const char* what) {
  std::string reason = what != nullptr ? what : db_ != nullptr ? sqlite3_errmsg(db_) : "no memory";
  statements_.reset();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  reading_ = false;
  pending_.clear();
  pendingBytes_ = 0;
  if (warn_) warn_(u"hash cache " + path_ + u" not used: " + utf8ToUtf16(reason));
  return false;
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
      "CREATE TABLE volumes(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL,"
      " identity INTEGER NOT NULL, UNIQUE(kind, identity));"
      // Found by a hash of the path, so that the path is not kept twice.
      "CREATE TABLE folders(id INTEGER PRIMARY KEY, hash INTEGER NOT NULL, path BLOB NOT NULL);"
      "CREATE INDEX folders_by_hash ON folders(hash);"
      // The change time is kept as its distance from the write time: mostly 0, which takes no
      // room.
      "CREATE TABLE files(volume INTEGER NOT NULL, file INTEGER NOT NULL, size INTEGER NOT NULL,"
      " written INTEGER NOT NULL, changed INTEGER NOT NULL, seen INTEGER NOT NULL,"
      " folder INTEGER NOT NULL, stages BLOB, md5 BLOB, fast_stages BLOB, fast_md5 BLOB,"
      " PRIMARY KEY(volume, file)) WITHOUT ROWID;"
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
  Statements& s = *statements_;
  const struct {
    sqlite3_stmt** statement;
    const char* sql;
  } all[] = {
      {&s.select,
       "SELECT size, written, changed, seen, folder, stages, md5, fast_stages, fast_md5 FROM files"
       " WHERE volume=? AND file=?"},
      {&s.insert, "INSERT OR REPLACE INTO files VALUES(?,?,?,?,?,?,?,?,?,?,?)"},
      {&s.touch,
       "UPDATE files SET seen=?, folder=? WHERE volume=? AND file=? AND size=? AND written=?"
       " AND changed=?"},
      {&s.findFolder, "SELECT id FROM folders WHERE hash=? AND path=?"},
      {&s.addFolder, "INSERT INTO folders(hash, path) VALUES(?,?)"},
      {&s.findVolume, "SELECT id FROM volumes WHERE kind=? AND identity=?"},
      {&s.addVolume, "INSERT INTO volumes(kind, identity) VALUES(?,?)"},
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
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto units = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  runStart_ = static_cast<std::uint64_t>(units) + kSecondsFrom1601To1970 * kFileTimeUnitsPerSecond;
  today_ = daysNow();
  volumes_.clear();
  folders_.clear();
}

std::int64_t HashCache::volumeOf(const CachedFile& file) {
  const auto known = volumes_.find(file.id.volume);
  if (known != volumes_.end()) return known->second;
  // The file system's lasting identity; the device number where it has none.
  std::uint64_t identity = 0;
  std::int64_t kind = 1;
  if (!platform_.volumeIdentity(file.path(), &identity).ok()) {
    identity = file.id.volume;
    kind = 0;
  }
  Statements& s = *statements_;
  std::int64_t id = 0;
  for (sqlite3_stmt* step : {s.findVolume, s.addVolume}) {
    sqlite3_reset(step);
    sqlite3_bind_int64(step, 1, kind);
    sqlite3_bind_int64(step, 2, signedOf(identity));
    const int done = sqlite3_step(step);
    if (step == s.findVolume && done == SQLITE_ROW) {
      id = sqlite3_column_int64(step, 0);
      break;
    }
    if (step == s.addVolume && done == SQLITE_DONE) id = sqlite3_last_insert_rowid(db_);
    if (done != SQLITE_ROW && done != SQLITE_DONE) {
      fail(nullptr);
      return 0;
    }
  }
  sqlite3_reset(s.findVolume);
  volumes_[file.id.volume] = id;
  return id;
}

bool HashCache::load(std::int64_t volume, std::uint64_t file, Row* row) {
  sqlite3_stmt* select = statements_->select;
  sqlite3_reset(select);
  sqlite3_bind_int64(select, 1, volume);
  sqlite3_bind_int64(select, 2, signedOf(file));
  const int step = sqlite3_step(select);
  if (step == SQLITE_DONE) return false;
  if (step != SQLITE_ROW) return fail(nullptr);
  row->size = static_cast<std::uint64_t>(sqlite3_column_int64(select, 0));
  row->lastWrite = static_cast<std::uint64_t>(sqlite3_column_int64(select, 1));
  row->changeTime = row->lastWrite + static_cast<std::uint64_t>(sqlite3_column_int64(select, 2));
  row->seen = sqlite3_column_int64(select, 3);
  row->folder = sqlite3_column_int64(select, 4);
  row->stages = columnBlob(select, 5);
  row->md5 = columnBlob(select, 6);
  row->fastStages = columnBlob(select, 7);
  row->fastMd5 = columnBlob(select, 8);
  sqlite3_reset(select);
  return true;
}

std::int64_t HashCache::folderId(const std::string& folder) {
  const auto known = folders_.find(folder);
  if (known != folders_.end()) return known->second;
  sqlite3_stmt* find = statements_->findFolder;
  sqlite3_reset(find);
  sqlite3_bind_int64(find, 1, pathHash(folder));
  bindBlob(find, 2, folder);
  const int step = sqlite3_step(find);
  if (step != SQLITE_ROW && step != SQLITE_DONE) {
    fail(nullptr);
    return 0;
  }
  // 0 stands for a folder not yet in the store: it is added when an entry needs it.
  const std::int64_t id = step == SQLITE_ROW ? sqlite3_column_int64(find, 0) : 0;
  sqlite3_reset(find);
  if (id != 0) folders_[folder] = id;
  return id;
}

bool HashCache::find(const CachedFile& file, CacheSlot slot, CachedHashes* found) {
  if (!usable() || !file.id.known || file.changeTime == 0) return false;
  const std::int64_t volume = volumeOf(file);
  if (db_ == nullptr) return false;
  const auto key = std::make_pair(volume, file.id.file);
  Row loaded;
  Row* row = nullptr;
  const auto waiting = pending_.find(key);
  if (waiting != pending_.end()) {
    row = &waiting->second;
  } else if (load(volume, file.id.file, &loaded)) {
    row = &loaded;
  }
  if (row == nullptr || !row->matches(file)) {
    absent_.insert(key);
    return false;
  }
  found->stages = decodeStages(row->stagesOf(slot));
  found->md5 = row->md5Of(slot);
  if (found->stages.empty() && found->md5.empty()) return false;
  if (row == &loaded && loaded.seen != today_) {
    // Seen today, in the folder it is in now: pruning keeps it.
    loaded.touchOnly = true;
    loaded.seen = today_;
    loaded.folderPath = utf16ToUtf8(folderOf(file.path()));
    pendingBytes_ += kRowBytes + loaded.folderPath.size();
    pending_.emplace(key, std::move(loaded));
    flushIfFull();
  }
  return true;
}

void HashCache::remember(const CachedFile& file, CacheSlot slot, const CachedHashes& hashes) {
  if (!usable() || !file.id.known || file.changeTime == 0) return;
  // A file changed just before the run could change again without its stamps moving.
  if (file.changeTime + settle_ > runStart_ || file.lastWrite + settle_ > runStart_) return;
  const std::int64_t volume = volumeOf(file);
  if (db_ == nullptr) return;
  const auto key = std::make_pair(volume, file.id.file);
  auto waiting = pending_.find(key);
  Row row;
  if (waiting != pending_.end()) {
    row = std::move(waiting->second);
  } else if (absent_.count(key) != 0) {
    row = Row{};
  } else if (!load(volume, file.id.file, &row)) {
    if (db_ == nullptr) return;
    row = Row{};
  }
  if (!row.matches(file)) row = Row{};
  row.size = file.size;
  row.lastWrite = file.lastWrite;
  row.changeTime = file.changeTime;
  row.seen = today_;
  row.folderPath = utf16ToUtf8(folderOf(file.path()));
  row.touchOnly = false;
  const std::string stages = encodeStages(hashes.stages);
  if (stages.size() > row.stagesOf(slot).size()) row.stagesOf(slot) = stages;
  if (!hashes.md5.empty()) row.md5Of(slot) = hashes.md5;
  pendingBytes_ += kRowBytes + row.folderPath.size() + row.stages.size() + row.md5.size() +
                   row.fastStages.size() + row.fastMd5.size();
  pending_[key] = std::move(row);
  flushIfFull();
}

void HashCache::flushIfFull() {
  if (!reading_ && pendingBytes_ >= kFlushBytes) flush();
}

void HashCache::beginBatch() {
  if (batches_++ > 0 || !usable()) return;
  absent_.clear();
  reading_ = exec("BEGIN");
}

void HashCache::endBatch() {
  if (batches_ == 0 || --batches_ > 0) return;
  if (!reading_) return;
  reading_ = false;
  if (exec("COMMIT")) flushIfFull();
}

bool HashCache::flush() {
  if (db_ == nullptr || pending_.empty()) return db_ != nullptr;
  if (!exec("BEGIN IMMEDIATE")) return false;
  Statements& s = *statements_;
  for (auto& [key, row] : pending_) {
    if (!row.folderPath.empty()) {
      row.folder = folderId(row.folderPath);
      if (db_ == nullptr) return false;
      if (row.folder == 0) {
        sqlite3_reset(s.addFolder);
        sqlite3_bind_int64(s.addFolder, 1, pathHash(row.folderPath));
        bindBlob(s.addFolder, 2, row.folderPath);
        if (sqlite3_step(s.addFolder) != SQLITE_DONE) return fail(nullptr);
        row.folder = sqlite3_last_insert_rowid(db_);
        folders_[row.folderPath] = row.folder;
      }
    }
    const std::int64_t changed = signedOf(row.changeTime - row.lastWrite);
    sqlite3_stmt* write = row.touchOnly ? s.touch : s.insert;
    sqlite3_reset(write);
    if (row.touchOnly) {
      sqlite3_bind_int64(write, 1, row.seen);
      sqlite3_bind_int64(write, 2, row.folder);
      sqlite3_bind_int64(write, 3, key.first);
      sqlite3_bind_int64(write, 4, signedOf(key.second));
      sqlite3_bind_int64(write, 5, signedOf(row.size));
      sqlite3_bind_int64(write, 6, signedOf(row.lastWrite));
      sqlite3_bind_int64(write, 7, changed);
    } else {
      sqlite3_bind_int64(write, 1, key.first);
      sqlite3_bind_int64(write, 2, signedOf(key.second));
      sqlite3_bind_int64(write, 3, signedOf(row.size));
      sqlite3_bind_int64(write, 4, signedOf(row.lastWrite));
      sqlite3_bind_int64(write, 5, changed);
      sqlite3_bind_int64(write, 6, row.seen);
      sqlite3_bind_int64(write, 7, row.folder);
      bindBlob(write, 8, row.stages);
      bindBlob(write, 9, row.md5);
      bindBlob(write, 10, row.fastStages);
      bindBlob(write, 11, row.fastMd5);
    }
    if (sqlite3_step(write) != SQLITE_DONE) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(nullptr);
    }
  }
  pending_.clear();
  pendingBytes_ = 0;
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(nullptr);
  }
  return true;
}

void HashCache::endRun() {
  if (batches_ > 0) {
    batches_ = 1;
    endBatch();
  }
  absent_.clear();
  if (flush()) pruneIfDue();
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

HashCache::HashCache(Platform& platform, std::u16string path, Warn warn)
    : platform_(platform), path_(std::move(path)), warn_(std::move(warn)) {}
HashCache::~HashCache() = default;
bool HashCache::usable() { return false; }
void HashCache::beginRun() {}
bool HashCache::find(const CachedFile&, CacheSlot, CachedHashes*) { return false; }
void HashCache::remember(const CachedFile&, CacheSlot, const CachedHashes&) {}
void HashCache::endRun() {}
void HashCache::beginBatch() {}
void HashCache::endBatch() {}
bool HashCache::figures(Figures*) { return false; }
Status defaultCachePath(Platform&, std::u16string*) { return Status::failure(kErrorNotSupported); }

#endif  // TWINNOW_NO_HASH_CACHE

}  // namespace twinnow
