// The hash cache's writes: what a run remembered goes to the store in large transactions, each
// on a thread of its own while the run goes on.
#include "search/hash_cache.h"

#ifndef TWINNOW_NO_HASH_CACHE

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search/hash_cache_store.h"
#include "util/utf8.h"

namespace twinnow {

void HashCache::hand(const Key& key, const CachedFile& file, int slot,
                     std::span<const StageDigest> stages, std::string_view md5, bool touch) {
  Handover& h = pending_;
  Handed one;
  one.key = key;
  one.lastWrite = file.lastWrite;
  one.changeTime = file.changeTime;
  one.slot = slot;
  one.touch = touch;
  one.stagesAt = static_cast<std::uint32_t>(h.stages.size());
  one.stageCount = static_cast<std::uint32_t>(stages.size());
  h.stages.insert(h.stages.end(), stages.begin(), stages.end());
  one.textAt = static_cast<std::uint32_t>(h.texts.size());
  one.textLength = static_cast<std::uint32_t>(md5.size());
  h.texts.append(md5);
  // Its folder, kept once when the file before it was in the same one.
  const std::size_t folderLength = file.path == nullptr ? 0 : file.path->folderLength();
  const Handed* last = h.files.empty() ? nullptr : &h.files.back();
  if (last != nullptr && last->folderLength == folderLength &&
      (folderLength == 0 || file.path->startsWith(std::u16string_view(h.folders).substr(
                                last->folderAt, last->folderLength)))) {
    one.folderAt = last->folderAt;
  } else {
    one.folderAt = static_cast<std::uint32_t>(h.folders.size());
    if (file.path != nullptr) file.path->appendTo(&h.folders, folderLength);
  }
  one.folderLength = static_cast<std::uint32_t>(folderLength);
  h.files.push_back(one);
  pendingBytes_ += sizeof(Handed) + stages.size() * sizeof(StageDigest) + md5.size() +
                   one.folderLength * sizeof(char16_t);
  flushIfFull();
}

void HashCache::flushIfFull() {
  if (reading_ || pendingBytes_ < kFlushBytes) return;
  // A write still going on is not waited for unless what waits has grown far past it.
  if (!written_.load(std::memory_order_acquire) && pendingBytes_ < kFlushBytes * 16) return;
  flush(true);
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
}

bool HashCache::flush(bool aside) {
  if (!settle()) return false;
  if (pending_.empty()) return true;
  // The buffers swap: each keeps what it has grown to.
  std::swap(writing_, pending_);
  pending_.clear();
  pendingBytes_ = 0;
  if (aside) {
    written_.store(false, std::memory_order_relaxed);
    writer_ = std::thread([this] {
      writeFailure_ = write(writing_);
      written_.store(true, std::memory_order_release);
    });
    return true;
  }
  writeFailure_ = write(writing_);
  forgetWritten();
  if (writeFailure_.empty()) return true;
  const std::string why = std::exchange(writeFailure_, std::string{});
  return fail(why.c_str());
}

bool HashCache::rowsOf(const Handover& handed, Rows* rows) {
  rows->reserve(handed.files.size());
  // A folder's id by its text in the handover: looked up in the store once a write.
  std::unordered_map<std::u16string_view, std::int64_t> folderIds;
  for (const Handed& one : handed.files) {
    const std::u16string_view folderText =
        std::u16string_view(handed.folders).substr(one.folderAt, one.folderLength);
    auto [named, newFolder] = folderIds.try_emplace(folderText, 0);
    if (newFolder) named->second = folderId(utf16ToUtf8(folderText));
    if (named->second == 0) return false;
    auto [entry, fresh] = rows->try_emplace(one.key);
    Row& row = entry->second;
    const bool same = !fresh && row.size == one.key.size && row.lastWrite == one.lastWrite &&
                      row.changeTime == one.changeTime;
    if (fresh) {
      row.size = one.key.size;
      row.lastWrite = one.lastWrite;
      row.changeTime = one.changeTime;
      row.touchOnly = one.touch;
    }
    if (one.touch) {
      if (fresh || same) {
        row.seen = today_;
        row.folder = named->second;
      }
      continue;
    }
    // What the store holds of the file is merged in as the row is written.
    CacheValues values;
    if (!same || !decodeValues(row.value, &values)) values = CacheValues{};
    const int s = one.slot;
    if (one.stageCount * 16 > values.stages[s].size()) {
      values.stages[s] = encodeStages(
          std::span<const StageDigest>(handed.stages).subspan(one.stagesAt, one.stageCount));
    }
    if (one.textLength > 0) values.md5[s] = handed.texts.substr(one.textAt, one.textLength);
    row.size = one.key.size;
    row.lastWrite = one.lastWrite;
    row.changeTime = one.changeTime;
    row.seen = today_;
    row.folder = named->second;
    row.touchOnly = false;
    row.value = encodeValues(values);
  }
  return true;
}

std::string HashCache::write(const Handover& handed) {
  const auto failed = [this](bool begun) {
    std::string why = sqlite3_errmsg(db_);
    if (begun) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return why.empty() ? std::string("it cannot be written") : why;
  };
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failed(false);
  }
  Rows rows;
  if (!rowsOf(handed, &rows)) return failed(true);
  Statements& s = *statements_;
  // In the store's order, so that each page is written once.
  std::vector<const Rows::value_type*> ordered;
  ordered.reserve(rows.size());
  for (const auto& one : rows) ordered.push_back(&one);
  std::sort(ordered.begin(), ordered.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* one : ordered) {
    const Key& key = one->first;
    const Row& row = one->second;
    const std::int64_t changed = signedOf(row.changeTime - row.lastWrite);
    sqlite3_stmt* step = row.touchOnly ? s.touch : s.insert;
    sqlite3_reset(step);
    if (row.touchOnly) {
      sqlite3_bind_int64(step, 1, row.seen);
      sqlite3_bind_int64(step, 2, row.folder);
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
      sqlite3_bind_int64(step, 7, row.folder);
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
