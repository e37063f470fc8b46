/*
 * Sums up a finished, cancelled or stopped run in one line of text, counting each set's files
 * beyond the first as duplicates.
 */
#include "ui/window_report.h"

#include "util/byte_count.h"
#include "util/counted.h"
#include "util/utf8.h"

namespace twinnow {

std::u16string runSummary(const SearchResult& result, WindowSearch::RunEnd end) {
  std::uint64_t duplicates = 0;
  std::uint64_t bytes = 0;
  for (std::size_t k = 0; k < result.setCount(); ++k) {
    const std::span<const std::int32_t> members = result.set(k);
    if (members.size() < 2) continue;
    const FileRecord* kept = result.record(RecordKind::kFile, members.front());
    // Three files of 1000 bytes add 2 duplicates and 2000 bytes. Without a record for the first
    // member, the duplicates still count but add no bytes.
    duplicates += members.size() - 1;
    if (kept != nullptr) bytes += (members.size() - 1) * kept->size;
  }
  std::u16string text = end == WindowSearch::RunEnd::kCancelled  ? u"cancelled: "
                        : end == WindowSearch::RunEnd::kListFull ? u"stopped: "
                                                                 : u"";
  // The prefix stays, as in "cancelled: no duplicates found".
  if (result.setCount() == 0) return text + u"no duplicates found";
  return text + counted(result.setCount(), u"set", u"sets") + u", " +
         counted(duplicates, u"duplicate", u"duplicates") + u", " + u16(byteCount(bytes)) +
         u" in duplicates";
}

}  // namespace twinnow
