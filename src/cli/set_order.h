#ifndef TWINNOW_CLI_SET_ORDER_H_
#define TWINNOW_CLI_SET_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/scan_options.h"
#include "search/result.h"

namespace twinnow {

// What the listed sets come to: the figures of the summary, the same in every format.
struct SetFigures {
  std::int64_t sets = 0;
  std::int64_t duplicates = 0;  // the files of the sets but their copies to keep
  std::uint64_t bytes = 0;      // what the duplicates hold
  // With --folders: the folder sets, counted before the sets of files.
  bool folders = false;
  std::int64_t folderSets = 0;

  void add(const SearchResult& result, std::size_t set);
  // A set as it is shown: these members of it, the copy to keep first.
  void add(const SearchResult& result, std::span<const std::int32_t> members);
};

// "3 sets, 5 duplicates, 12288 bytes in duplicates" (singular for one).
std::string summaryText(const SetFigures& figures);

// The bytes the duplicates of set `set` hold.
std::uint64_t duplicateBytes(const SearchResult& result, std::size_t set);

// Puts `sets` (set numbers of `result`, in run order) into `order`; sets that tie keep their
// run order. `plainPath` gives a record's path as written, for kPath.
void orderSets(std::vector<std::size_t>& sets, const SearchResult& result, SetOrder order,
               const std::function<std::u16string(const std::u16string&)>& plainPath);

}  // namespace twinnow

#endif  // TWINNOW_CLI_SET_ORDER_H_
