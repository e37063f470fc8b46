/*
 * Sets are handled by number: ordering rearranges a vector of indices and leaves the search result
 * untouched, and the figures are added up one set at a time. Both take the first member as the
 * copy to keep and its size as the size of every member.
 */
#include "cli/set_order.h"

#include <algorithm>
#include <utility>

#include "util/counted.h"
#include "util/utf8.h"

namespace twinnow {

std::uint64_t duplicateBytes(const SearchResult& result, std::size_t set) {
  const std::span<const std::int32_t> members = result.set(set);
  // Three files of 4096 bytes give 4096 * 2 = 8192. The empty case is answered first because
  // size() - 1 is unsigned and would wrap around.
  return members.empty() ? 0 : result.files()[members.front()].size * (members.size() - 1);
}

void SetFigures::add(const SearchResult& result, std::size_t set) { add(result, result.set(set)); }

void SetFigures::add(const SearchResult& result, std::span<const std::int32_t> members) {
  ++sets;
  // An empty set still counts as a set but adds no duplicates or bytes.
  if (members.empty()) return;
  duplicates += static_cast<std::int64_t>(members.size() - 1);
  bytes += result.files()[members.front()].size * (members.size() - 1);
}

std::string summaryText(const SetFigures& figures) {
  // The folder part depends on the flag, not the count, so a run with the flag set and no folder
  // sets still says so.
  return (figures.folders ? counted(figures.folderSets, "folder set", "folder sets") + ", " : "") +
         counted(figures.sets, "set", "sets") + ", " +
         counted(figures.duplicates, "duplicate", "duplicates") + ", " +
         counted(figures.bytes, "byte", "bytes") + " in duplicates";
}

void orderSets(std::vector<std::size_t>& sets, const SearchResult& result, SetOrder order,
               const std::function<std::u16string(const std::u16string&)>& plainPath) {
  switch (order) {
    case SetOrder::kRun:
      return;
    case SetOrder::kSize:
      // Largest first. The strict comparison together with the stable sort is what leaves ties in
      // run order.
      std::stable_sort(sets.begin(), sets.end(), [&](std::size_t a, std::size_t b) {
        return duplicateBytes(result, a) > duplicateBytes(result, b);
      });
      return;
    case SetOrder::kCount:
      std::stable_sort(sets.begin(), sets.end(), [&](std::size_t a, std::size_t b) {
        return result.set(a).size() > result.set(b).size();
      });
      return;
    case SetOrder::kPath: {
      // Each key spelt once: UTF-8 byte order, as `sort` in the C locale orders the lines.
      std::vector<std::pair<std::string, std::size_t>> keyed;
      keyed.reserve(sets.size());
      for (const std::size_t set : sets) {
        // Every set must have a member here, as front() is taken without the empty test
        // duplicateBytes makes.
        const FileRecord& keep = result.files()[result.set(set).front()];
        keyed.emplace_back(utf16ToUtf8(plainPath(keep.path.text())), set);
      }
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      // Each key carried its set number through the sort, so `sets` can be overwritten in place.
      for (std::size_t i = 0; i < sets.size(); ++i) sets[i] = keyed[i].second;
      return;
    }
  }
}

}  // namespace twinnow
