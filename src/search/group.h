#ifndef TWINNOW_SEARCH_GROUP_H_
#define TWINNOW_SEARCH_GROUP_H_

#include <cstdint>

#include "search/search.h"
#include "util/str_list.h"

namespace twinnow {

// The grouping phase after the walk: sorts aFiles by size, closes it with an end marker,
// compares the content of every file that shares its size with another, and emits each run of
// equal content (larger MD5 hash text first) with emitRun. Files that cannot be read get an
// "x" line. Cancel is seen after the end marker and after each index of the scan; a group
// begun is finished.
void groupDuplicates(SearchContext& ctx, const StrList& aRoots, bool bFast);

// Emits aFiles[r..s] (equal hashes) sorted by path: one ">" line for the copy to keep and " "
// lines for the others, in folder-list priority when liDir has two or more entries. Then
// selects the newest line of liOutput.
void emitRun(SearchContext& ctx, const StrList& aRoots, std::int32_t r, std::int32_t s);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_GROUP_H_
