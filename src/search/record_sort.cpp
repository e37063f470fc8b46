#include "search/record_sort.h"

#include <algorithm>
#include <compare>
#include <string>
#include <vector>

#include "util/shell_sort.h"

namespace twinnow {

namespace {

// A record's sort key and where it stood: sorting these instead of the records moves a small
// fraction of the memory.
struct SizeKey {
  std::uint64_t size;
  std::int32_t index;
};

struct HashKey {
  // HashText::numberedOrder, so that the many numbered texts are compared without spelling.
  std::uint64_t order;
  const HashText* hash;
  std::int32_t index;
};

struct PathKey {
  const RecordPath* path;
  std::int32_t index;
};

// How many moves ahead a cycle of moves is followed to fetch the records it moves next.
constexpr int kFetchAhead = 16;

void fetchRecord(RecordTable& table, std::int32_t i) {
  const char* record = reinterpret_cast<const char*>(&table[static_cast<std::size_t>(i)]);
  __builtin_prefetch(record, 1);
  __builtin_prefetch(record + sizeof(FileRecord) - 1, 1);
}

// Moves the records table[first..] to where their keys, made from them in order, went.
template <typename Key>
void placeAsKeys(RecordTable& table, std::int32_t first, std::vector<Key>& keys) {
  // Position first + p takes the record from first + from[p]: follow each cycle of moves once,
  // marking each position done by pointing it at itself. The sources, apart from the keys, take
  // a fraction of the memory; the records lie anywhere in a table of the whole run, so each
  // cycle is also followed ahead to fetch them before they are moved (a cache miss each, most
  // of the time of placing a million).
  const auto n = static_cast<std::int32_t>(keys.size());
  std::vector<std::int32_t> from(keys.size());
  for (std::int32_t p = 0; p < n; ++p) from[p] = keys[p].index - first;
  for (std::int32_t p = 0; p < n; ++p) {
    if (from[p] == p) continue;
    FileRecord held = std::move(table[first + p]);
    std::int32_t ahead = from[p];
    for (int k = 0; k < kFetchAhead && ahead != p; ++k) {
      fetchRecord(table, first + ahead);
      ahead = from[ahead];
    }
    std::int32_t to = p;
    while (from[to] != p) {
      if (ahead != p) {
        fetchRecord(table, first + ahead);
        ahead = from[ahead];
      }
      const std::int32_t source = from[to];
      table[first + to] = std::move(table[first + source]);
      from[to] = to;
      to = source;
    }
    table[first + to] = std::move(held);
    from[to] = to;
  }
}

}  // namespace

void sortBySize(RecordTable& table, std::int32_t first, std::int32_t last, WorkerPool* pool) {
  if (last <= first) return;
  std::vector<SizeKey> keys;
  keys.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t i = first; i <= last; ++i) keys.push_back({table[i].size, i});
  // The shell sort's moves depend only on the keys, so the records end where sorting them
  // would leave them, equal sizes included. The passes of large gaps, most of the time on a
  // large tree (each move a guess the processor gets wrong half the time), are split among
  // the workers by chains: a few cache lines of keys a worker in each block, from the gap of
  // 121 on (a million sizes: 72 ms on one thread, 40 ms from the gap of 1093 on, 27 ms).
  constexpr std::int64_t kSplitRecords = 65536;
  constexpr std::int64_t kSplitGap = 100;
  constexpr std::int64_t kChainsPerPart = 16;
  const auto n = static_cast<std::int64_t>(keys.size());
  const auto at = [&](std::int64_t i) -> SizeKey& { return keys[static_cast<std::size_t>(i)]; };
  const auto movesPast = [](const SizeKey& key, const SizeKey& t) { return key.size > t.size; };
  const bool split = pool != nullptr && pool->threads() > 1 && n >= kSplitRecords;
  shellSort<SizeKey>(
      n, at, movesPast, split ? kSplitGap : n + 1, [pool](std::int64_t h, const auto& pass) {
        const std::int64_t parts =
            std::min<std::int64_t>(pool->threads(), std::max<std::int64_t>(1, h / kChainsPerPart));
        pool->run(static_cast<std::size_t>(parts), [&](std::size_t k) {
          const auto part = static_cast<std::int64_t>(k);
          pass(h * part / parts, h * (part + 1) / parts);
        });
      });
  placeAsKeys(table, first, keys);
}

void sortByHash(RecordTable& table, std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  std::vector<HashKey> keys;
  keys.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t i = first; i <= last; ++i) {
    keys.push_back({table[i].hash.numberedOrder(), &table[i].hash, i});
  }
  std::sort(keys.begin(), keys.end(), [](const HashKey& a, const HashKey& b) {
    const std::strong_ordering order =
        a.order != 0 && b.order != 0 ? a.order <=> b.order : *a.hash <=> *b.hash;
    return order != 0 ? order > 0 : a.index < b.index;
  });
  placeAsKeys(table, first, keys);
}

void sortByPath(RecordTable& table, std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  std::vector<PathKey> keys;
  keys.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t i = first; i <= last; ++i) keys.push_back({&table[i].path, i});
  std::sort(keys.begin(), keys.end(), [](const PathKey& a, const PathKey& b) {
    const int order = a.path->compare(*b.path);
    return order != 0 ? order < 0 : a.index < b.index;
  });
  placeAsKeys(table, first, keys);
}

}  // namespace twinnow
