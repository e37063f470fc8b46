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

// Moves the records table[first..] to where their keys, made from them in order, went.
template <typename Key>
void placeAsKeys(RecordTable& table, std::int32_t first, std::vector<Key>& keys) {
  // Position first + p takes the record from keys[p].index: follow each cycle of moves once,
  // marking each position done by pointing its key at itself.
  const auto n = static_cast<std::int32_t>(keys.size());
  for (std::int32_t p = 0; p < n; ++p) {
    if (keys[p].index == first + p) continue;
    FileRecord held = std::move(table[first + p]);
    std::int32_t to = p;
    while (keys[to].index != first + p) {
      const std::int32_t from = keys[to].index - first;
      table[first + to] = std::move(table[first + from]);
      keys[to].index = first + to;
      to = from;
    }
    table[first + to] = std::move(held);
    keys[to].index = first + to;
  }
}

}  // namespace

void sortBySize(RecordTable& table, std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  std::vector<SizeKey> keys;
  keys.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t i = first; i <= last; ++i) keys.push_back({table[i].size, i});
  // The shell sort's moves depend only on the keys, so the records end where sorting them
  // would leave them, equal sizes included.
  shellSort<SizeKey>(
      static_cast<std::int64_t>(keys.size()),
      [&](std::int64_t i) -> SizeKey& { return keys[static_cast<std::size_t>(i)]; },
      [](const SizeKey& key, const SizeKey& t) { return key.size > t.size; });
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
