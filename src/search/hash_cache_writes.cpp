// The hash cache's writes: what a run remembered goes to the store in large transactions, each
// on a thread of its own while the run goes on.
#include "search/hash_cache.h"

#ifndef TWINNOW_NO_HASH_CACHE

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "search/hash_cache_store.h"

namespace twinnow {

void HashCache::flushIfFull() {
  if (!reading_ && pendingBytes_ >= kFlushBytes) flush(true);
}

bool HashCache::settle() {
  if (!writer_.joinable()) return db_ != nullptr;
  writer_.join();
  writing_.clear();
  writingFolders_.clear();
  if (writeFailure_.empty()) return db_ != nullptr;
  const std::string why = std::exchange(writeFailure_, std::string{});
  return fail(why.c_str());
}

bool HashCache::flush(bool aside) {
  if (!settle()) return false;
  if (pending_.empty()) return true;
  writing_.assign(std::make_move_iterator(pending_.begin()),
                  std::make_move_iterator(pending_.end()));
  pending_.clear();
  pendingBytes_ = 0;
  // In the store's order, so that each page is written once.
  std::sort(writing_.begin(), writing_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, row] : writing_) {
    // What is read at once, and what was found missing, stays what the store holds.
    absent_.erase(key);
    const auto loaded = loaded_.find({key.volume, key.size});
    if (loaded == loaded_.end()) continue;
    LoadedEntries::Entry entry;
    entry.file = key.file;
    entry.size = row.size;
    entry.lastWrite = row.lastWrite;
    entry.changeTime = row.changeTime;
    entry.seen = row.seen;
    loaded->second->put(entry, row.value);
  }
  writingFolders_ = folderPaths_;
  if (aside) {
    writer_ = std::thread([this] { writeFailure_ = write(writing_, writingFolders_); });
    return true;
  }
  writeFailure_ = write(writing_, writingFolders_);
  writing_.clear();
  writingFolders_.clear();
  if (writeFailure_.empty()) return true;
  const std::string why = std::exchange(writeFailure_, std::string{});
  return fail(why.c_str());
}

std::string HashCache::write(const std::vector<std::pair<Key, Row>>& rows,
                             const std::vector<std::string>& folders) {
  const auto failed = [this](bool begun) {
    std::string why = sqlite3_errmsg(db_);
    if (begun) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return why.empty() ? std::string("it cannot be written") : why;
  };
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failed(false);
  }
  Statements& s = *statements_;
  std::vector<std::int64_t> folderIds(folders.size(), 0);
  for (const auto& [key, row] : rows) {
    std::int64_t folder = 0;
    if (row.folder != kNoFolder) {
      std::int64_t& id = folderIds[row.folder];
      if (id == 0) id = folderId(folders[row.folder]);
      if (id == 0) return failed(true);
      folder = id;
    }
    const std::int64_t changed = signedOf(row.changeTime - row.lastWrite);
    sqlite3_stmt* step = row.touchOnly ? s.touch : s.insert;
    sqlite3_reset(step);
    if (row.touchOnly) {
      sqlite3_bind_int64(step, 1, row.seen);
      sqlite3_bind_int64(step, 2, folder);
      sqlite3_bind_int64(step, 3, key.volume);
      sqlite3_bind_int64(step, 4, signedOf(key.file));
      sqlite3_bind_int64(step, 5, signedOf(row.size));
      sqlite3_bind_int64(step, 6, signedOf(row.lastWrite));
      sqlite3_bind_int64(step, 7, changed);
    } else {
      sqlite3_bind_int64(step, 1, key.volume);
      sqlite3_bind_int64(step, 2, signedOf(key.file));
      sqlite3_bind_int64(step, 3, signedOf(row.size));
      sqlite3_bind_int64(step, 4, signedOf(row.lastWrite));
      sqlite3_bind_int64(step, 5, changed);
      sqlite3_bind_int64(step, 6, row.seen);
      sqlite3_bind_int64(step, 7, folder);
      sqlite3_bind_blob(step, 8, row.value.data(), static_cast<int>(row.value.size()),
                        SQLITE_STATIC);
    }
    if (sqlite3_step(step) != SQLITE_DONE) return failed(true);
  }
  sqlite3_reset(s.insert);
  sqlite3_reset(s.touch);
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed(true);
  return {};
}

}  // namespace twinnow

#endif  // TWINNOW_NO_HASH_CACHE
