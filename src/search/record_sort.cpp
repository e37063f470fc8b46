#include "search/record_sort.h"

#include <vector>

#include "util/shell_sort.h"

namespace twinnow {

namespace {

// Sorts the records `first` to `last` of `table`.
template <typename MovesPast>
void sortRecords(RecordTable& table, std::int32_t first, std::int32_t last, MovesPast movesPast) {
  shellSort<tFileRec>(
      static_cast<std::int64_t>(last) - first + 1,
      [&](std::int64_t i) -> tFileRec& { return table[static_cast<std::size_t>(first + i)]; },
      movesPast);
}

// A record's sort key and where it stood: sorting these instead of the records makes the same
// moves (they depend only on the keys) over a small fraction of the memory.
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

std::uint64_t sizeOf(const tFileRec& record) {
  return (std::uint64_t{record.lSizeHigh} << 32) | record.lSizeLow;
}

// Shell-sorts `keys`, made from table[first..] in order, then moves each record to where its
// key went.
template <typename Key, typename MovesPast>
void sortThroughKeys(RecordTable& table, std::int32_t first, std::vector<Key>& keys,
                     MovesPast movesPast) {
  shellSort<Key>(
      static_cast<std::int64_t>(keys.size()),
      [&](std::int64_t i) -> Key& { return keys[static_cast<std::size_t>(i)]; }, movesPast);

  // Position first + p takes the record from keys[p].index: follow each cycle of moves once,
  // marking each position done by pointing its key at itself.
  const auto n = static_cast<std::int32_t>(keys.size());
  for (std::int32_t p = 0; p < n; ++p) {
    if (keys[p].index == first + p) continue;
    tFileRec held = std::move(table[first + p]);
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

bool isLargerU32(std::uint32_t x, std::uint32_t y) { return x > y; }

bool isLarger64(const tFileRec& a, const tFileRec& b) {
  if (isLargerU32(a.lSizeHigh, b.lSizeHigh)) return true;
  return a.lSizeHigh == b.lSizeHigh && isLargerU32(a.lSizeLow, b.lSizeLow);
}

void sortBySize(RecordTable& table, std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  std::vector<SizeKey> keys;
  keys.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t i = first; i <= last; ++i) keys.push_back({sizeOf(table[i]), i});
  sortThroughKeys(table, first, keys,
                  [](const SizeKey& key, const SizeKey& t) { return key.size > t.size; });
}

void sortByHash(RecordTable& table, std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  std::vector<HashKey> keys;
  keys.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t i = first; i <= last; ++i) {
    keys.push_back({table[i].sHash.numberedOrder(), &table[i].sHash, i});
  }
  sortThroughKeys(table, first, keys, [](const HashKey& key, const HashKey& t) {
    if (key.order != 0 && t.order != 0) return key.order < t.order;
    return *key.hash < *t.hash;
  });
}

void sortByPath(RecordTable& table, std::int32_t first, std::int32_t last) {
  sortRecords(table, first, last,
              [](const tFileRec& record, const tFileRec& t) { return record.sPath > t.sPath; });
}

}  // namespace twinnow
