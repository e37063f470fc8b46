#ifndef TWINNOW_SEARCH_RECORD_SORT_H_
#define TWINNOW_SEARCH_RECORD_SORT_H_

#include <cstdint>
#include <vector>

#include "search/search_state.h"

namespace twinnow {

// True when x > y as unsigned 32-bit values.
bool isLargerU32(std::uint32_t x, std::uint32_t y);
// True when a's 64-bit size (high half, then low half) is larger than b's.
bool isLarger64(const tFileRec& a, const tFileRec& b);

// Sorts of table[first..last], both included.
// Ascending by size: a shell sort (Knuth's gaps 1, 4, 13, 40, ...), not stable. The order among
// equal sizes follows from the gaps, and the order of "x" lines from that.
void sortBySize(RecordTable& table, std::int32_t first, std::int32_t last);
// Descending by sHash, ordinal; stable. Equal texts are only ever those of one run, which is
// sorted by path next, so how they lie among themselves shows nowhere.
void sortByHash(RecordTable& table, std::int32_t first, std::int32_t last);
// Ascending by sPath, ordinal; stable (the paths of aFiles are unique anyway).
void sortByPath(RecordTable& table, std::int32_t first, std::int32_t last);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORD_SORT_H_
