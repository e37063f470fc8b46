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
  forgetWritten();
  if (writeFailure_.empty()) return db_ != nullptr;
  const std::string why = std::exchange(writeFailure_, std::string{});
  return fail(why.c_str());
}

void HashCache::forgetWritten() {
  // What was read at once, and what was found missing, is the store's no longer: asked for
  // again when needed. The run is past the sizes it has written by now, mostly.
  loaded_.clear();
  loadedEntries_ = 0;
  absent_.clear();
  writing_.clear();
  writingFolders_.clear();
}

HashCache::Row* HashCache::waitingRow(const Key& key) {
  auto found = pending_.find(key);
  if (found != pending_.end()) return &found->second;
  found = writing_.find(key);
  return found != writing_.end() ? &found->second : nullptr;
}

bool HashCache::flush(bool aside) {
  if (!settle()) return false;
  if (pending_.empty()) return true;
  writing_ = std::move(pending_);
  pending_.clear();
  // As many again are likely to come: grown once, not step by step.
  pending_.reserve(writing_.size());
  pendingBytes_ = 0;
  writingFolders_ = folderPaths_;
  if (aside) {
    writer_ = std::thread([this] { writeFailure_ = write(writing_, writingFolders_); });
    return true;
  }
  writeFailure_ = write(writing_, writingFolders_);
  forgetWritten();
  if (writeFailure_.empty()) return true;
  const std::string why = std::exchange(writeFailure_, std::string{});
  return fail(why.c_str());
}

std::string HashCache::write(const Rows& rows, const std::vector<std::string>& folders) {
  const auto failed = [this](bool begun) {
    std::string why = sqlite3_errmsg(db_);
    if (begun) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return why.empty() ? std::string("it cannot be written") : why;
  };
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failed(false);
  }
  Statements& s = *statements_;
  // In the store's order, so that each page is written once.
  std::vector<const Rows::value_type*> ordered;
  ordered.reserve(rows.size());
  for (const auto& one : rows) ordered.push_back(&one);
  std::sort(ordered.begin(), ordered.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::vector<std::int64_t> folderIds(folders.size(), 0);
  for (const auto* one : ordered) {
    const Key& key = one->first;
    const Row& row = one->second;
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
