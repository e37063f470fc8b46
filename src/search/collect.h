#ifndef TWINNOW_SEARCH_COLLECT_H_
#define TWINNOW_SEARCH_COLLECT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "files/find_entry.h"
#include "search/search.h"

namespace twinnow {

// The walker's per-entry routine: filters a file by the include and exclude patterns and
// records it in the result's files (one byte or more, once per file) or, when zero-byte files
// are reported, in its zero-byte files with a "0" line. Folders and every entry after a cancel
// are ignored.
void collectFile(SearchContext& ctx, const WalkEntry& entry);

// True when no record of the files collected in this run has exactly this path.
bool isNewPath(const SearchContext& ctx, const std::u16string& path);

// Appends `record` at nLast + 1, first enlarging the table by `growStep` empty records when
// nLast has reached its upper index.
void appendRecord(RecordTable& table, std::int32_t& nLast, std::int32_t growStep,
                  FileRecord record);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_COLLECT_H_
