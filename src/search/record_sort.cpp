#include "search/record_sort.h"

#include <utility>

namespace twinnow {

namespace {

// One shell sort; `movesPast(record, t)` tells whether `record`, standing h places before the
// gap, belongs after t. Positions count from 1 at `first`.
template <typename MovesPast>
void shellSort(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last,
               MovesPast movesPast) {
  const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
  if (n <= 1) return;
  auto at = [&](std::int64_t position) -> tFileRec& { return table[first + position - 1]; };

  std::int64_t h = 1;
  do {
    h = 3 * h + 1;
  } while (h <= n);

  do {
    h /= 3;
    for (std::int64_t i = h + 1; i <= n; ++i) {
      tFileRec t = std::move(at(i));
      std::int64_t j = i;
      while (movesPast(at(j - h), t)) {
        at(j) = std::move(at(j - h));
        j -= h;
        if (j <= h) break;
      }
      at(j) = std::move(t);
    }
  } while (h != 1);
}

}  // namespace

bool isLargerU32(std::uint32_t x, std::uint32_t y) { return x > y; }

bool isLarger64(const tFileRec& a, const tFileRec& b) {
  if (isLargerU32(a.lSizeHigh, b.lSizeHigh)) return true;
  return a.lSizeHigh == b.lSizeHigh && isLargerU32(a.lSizeLow, b.lSizeLow);
}

void sortBySize(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last) {
  shellSort(table, first, last,
            [](const tFileRec& record, const tFileRec& t) { return isLarger64(record, t); });
}

void sortByHash(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last) {
  shellSort(table, first, last,
            [](const tFileRec& record, const tFileRec& t) { return record.sHash < t.sHash; });
}

void sortByPath(std::vector<tFileRec>& table, std::int32_t first, std::int32_t last) {
  shellSort(table, first, last,
            [](const tFileRec& record, const tFileRec& t) { return record.sPath > t.sPath; });
}

}  // namespace twinnow
