#ifndef TWINNOW_SEARCH_HASH_CACHE_STORE_H_
#define TWINNOW_SEARCH_HASH_CACHE_STORE_H_

// What the hash cache's own files share of its store: the rows waiting to be written, the
// entries read at once and the prepared statements. Only with SQLite.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "search/hash_cache.h"
#include "search/hash_cache_rows.h"

namespace twinnow {

// What files handed over may take before they are written, on a thread of their own while the
// run goes on (about 2500 files). A run meets its files by size, as the store orders them, so
// each write adds pages at few places; what is left at the end of the run is written on its
// thread, which waits for it: so the writes are not much larger.
inline constexpr std::size_t kFlushBytes = 256 * 1024;

struct HashCache::Row {
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;
  std::uint64_t changeTime = 0;
  std::int64_t seen = 0;
  // Its folder's id in the store.
  std::int64_t folder = 0;
  // Its values as the store holds them (encodeValues).
  std::string value;
  // Only its seen day and folder are new: the rest is the store's already.
  bool touchOnly = false;

  bool matches(const CachedFile& file) const {
    return size == file.size && lastWrite == file.lastWrite && changeTime == file.changeTime;
  }
};

struct HashCache::Loaded : LoadedEntries {};

struct HashCache::Statements {
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* scan = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* touch = nullptr;
  sqlite3_stmt* findFolder = nullptr;
  sqlite3_stmt* addFolder = nullptr;
  sqlite3_stmt* findVolume = nullptr;
  sqlite3_stmt* addVolume = nullptr;
  ~Statements() {
    for (sqlite3_stmt* s :
         {select, scan, insert, touch, findFolder, addFolder, findVolume, addVolume}) {
      sqlite3_finalize(s);
    }
  }
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_HASH_CACHE_STORE_H_
