#include "search/record_sort.h"

#include "util/shell_sort.h"

namespace twinnow {

namespace {

// Sorts the records `first` to `last` of `table`.
template <typename MovesPast>
void sortRecords(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last,
                 MovesPast movesPast) {
  shellSort<tFileRec>(
      static_cast<std::int64_t>(last) - first + 1,
      [&](std::int64_t i) -> tFileRec& { return table[static_cast<std::size_t>(first + i)]; },
      movesPast);
}

}  // namespace

bool isLargerU32(std::uint32_t x, std::uint32_t y) { return x > y; }

bool isLarger64(const tFileRec& a, const tFileRec& b) {
  if (isLargerU32(a.lSizeHigh, b.lSizeHigh)) return true;
  return a.lSizeHigh == b.lSizeHigh && isLargerU32(a.lSizeLow, b.lSizeLow);
}

void sortBySize(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last) {
  sortRecords(table, first, last,
              [](const tFileRec& record, const tFileRec& t) { return isLarger64(record, t); });
}

void sortByHash(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last) {
  sortRecords(table, first, last,
              [](const tFileRec& record, const tFileRec& t) { return record.sHash < t.sHash; });
}

void sortByPath(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last) {
  sortRecords(table, first, last,
              [](const tFileRec& record, const tFileRec& t) { return record.sPath > t.sPath; });
}

}  // namespace twinnow
