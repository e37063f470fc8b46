#ifndef TWINNOW_SEARCH_GROUP_H_
#define TWINNOW_SEARCH_GROUP_H_

#include <cstdint>

#include "search/search.h"

namespace twinnow {

// The grouping phase after the walk: sorts the files by size, closes them with an end record,
// compares the content of every file that shares its size with another, and emits each run of
// equal content (larger MD5 hash text first) with emitRun. Files that cannot be read get an
// "x" line. Cancel is seen after the end marker and after each index of the scan; a group
// begun is finished.
void groupDuplicates(SearchContext& ctx);

// Emits files[r..s] (equal hashes) sorted by path as one set: one ">" line for the copy to keep
// and " " lines for the others, in the roots' priority when there are two or more roots.
void emitRun(SearchContext& ctx, std::int32_t r, std::int32_t s);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_GROUP_H_
