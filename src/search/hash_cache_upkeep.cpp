// The hash cache's upkeep: pruning what is stale, and the figures of the store.
#include "search/hash_cache.h"

#ifndef TWINNOW_NO_HASH_CACHE

#include <string>
#include <vector>

#include "search/sqlite_values.h"
#include "util/utf8.h"

namespace twinnow {

// Deletes stale entries at most once per value of today_, going by the day kept in meta; true also
// when nothing is due.
bool HashCache::pruneIfDue() {
  sqlite3_stmt* last = nullptr;
  // A missing or unreadable row counts as pruned today, so nothing is deleted.
  std::int64_t pruned = today_;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE name='pruned'", -1, &last, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(last) == SQLITE_ROW) {
    pruned = sqlite3_column_int64(last, 0);
  }
  sqlite3_finalize(last);
  prunedDay_ = pruned;
  if (pruned >= today_) return true;

  // Folders that are gone, asked outside the transaction: the system may take its time.
  std::vector<std::int64_t> gone;
  sqlite3_stmt* folders = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT id, path FROM folders", -1, &folders, nullptr) != SQLITE_OK) {
    return fail(nullptr);
  }
  while (sqlite3_step(folders) == SQLITE_ROW) {
    std::uint32_t attributes = 0;
    const Status there = platform_.attributes(utf8ToUtf16(columnBlob(folders, 1)), &attributes);
    // Only these two codes count as gone; after another failure, such as denied access, the
    // folder's entries stay.
    if (!there.ok() && (there.code() == kErrorFileNotFound || there.code() == kErrorPathNotFound)) {
      gone.push_back(sqlite3_column_int64(folders, 0));
    }
  }
  sqlite3_finalize(folders);

  if (!exec("BEGIN IMMEDIATE")) return false;
  // An entry last seen exactly kKeepDays ago is kept.
  std::string sql = "DELETE FROM files WHERE seen < " + std::to_string(today_ - kKeepDays);
  if (!gone.empty()) {
    std::string ids;
    for (const std::int64_t id : gone) {
      if (!ids.empty()) ids += ',';
      ids += std::to_string(id);
    }
    sql += " OR folder IN (" + ids + ")";
  }
  // Files go first, so that folders left without a file are found; the new day is committed with
  // the deletes, so a rollback leaves the pruning due.
  sql +=
      "; DELETE FROM folders WHERE id NOT IN (SELECT folder FROM files);"
      "UPDATE meta SET value=" +
      std::to_string(today_) + " WHERE name='pruned'; COMMIT;";
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    // sqlite3_exec stops at the first failing statement, which can leave the transaction open.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(nullptr);
  }
  // Folder rows may just have been deleted.
  folders_.clear();
  prunedDay_ = today_;
  return true;
}

bool HashCache::figures(Figures* figures) {
  // What is pending is written first, so that the count includes it.
  if (!usable() || !flush()) return false;
  sqlite3_stmt* count = nullptr;
  // Pages times page size, free pages included, so pruning alone need not lower the figure.
  bool ok = sqlite3_prepare_v2(db_,
                               "SELECT (SELECT count(*) FROM files), (SELECT page_count FROM "
                               "pragma_page_count()) * (SELECT page_size FROM pragma_page_size())",
                               -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW;
  if (ok) {
    figures->entries = static_cast<std::uint64_t>(sqlite3_column_int64(count, 0));
    figures->bytes = static_cast<std::uint64_t>(sqlite3_column_int64(count, 1));
  }
  sqlite3_finalize(count);
  return ok || fail(nullptr);
}

}  // namespace twinnow

#endif  // TWINNOW_NO_HASH_CACHE
