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

// In-place shell sorts (Knuth's gaps 1, 4, 13, 40, ...) of table[first..last], both included.
// Not stable; the order among equal keys follows from the gaps.
// Ascending by size.
void sortBySize(RecordTable& table, std::int32_t first, std::int32_t last);
// Descending by sHash, ordinal.
void sortByHash(RecordTable& table, std::int32_t first, std::int32_t last);
// Ascending by sPath, ordinal.
void sortByPath(RecordTable& table, std::int32_t first, std::int32_t last);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORD_SORT_H_
