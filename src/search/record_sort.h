#ifndef TWINNOW_SEARCH_RECORD_SORT_H_
#define TWINNOW_SEARCH_RECORD_SORT_H_

#include <cstdint>
#include <vector>

#include "search/result.h"
#include "search/worker_pool.h"

namespace twinnow {

// Sorts of table[first..last], both included.
// Ascending by size: a shell sort (Knuth's gaps 1, 4, 13, 40, ...), not stable. The order among
// equal sizes follows from the gaps, and the order of "x" lines from that; on a large range
// part of the work goes to the workers of `pool` where one is given, with the same result.
void sortBySize(RecordTable& table, std::int32_t first, std::int32_t last,
                WorkerPool* pool = nullptr);
// Descending by hash text, ordinal; stable. Equal texts are only ever those of one run, which is
// sorted by path next, so how they lie among themselves shows nowhere.
void sortByHash(RecordTable& table, std::int32_t first, std::int32_t last);
// Ascending by path, ordinal; stable (the paths of the files are unique anyway).
void sortByPath(RecordTable& table, std::int32_t first, std::int32_t last);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORD_SORT_H_
