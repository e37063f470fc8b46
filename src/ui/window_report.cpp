#include "ui/window_report.h"

#include "util/byte_count.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

std::u16string counted(std::uint64_t n, std::u16string_view one, std::u16string_view many) {
  return u16(std::to_string(n)) + u" " + std::u16string(n == 1 ? one : many);
}

}  // namespace

std::u16string runSummary(const SearchResult& result, WindowSearch::RunEnd end) {
  std::uint64_t duplicates = 0;
  std::uint64_t bytes = 0;
  for (std::size_t k = 0; k < result.setCount(); ++k) {
    const std::span<const std::int32_t> members = result.set(k);
    if (members.size() < 2) continue;
    const FileRecord* kept = result.record(RecordKind::kFile, members.front());
    duplicates += members.size() - 1;
    if (kept != nullptr) bytes += (members.size() - 1) * kept->size;
  }
  std::u16string text = end == WindowSearch::RunEnd::kCancelled  ? u"cancelled: "
                        : end == WindowSearch::RunEnd::kListFull ? u"stopped: "
                                                                 : u"";
  if (result.setCount() == 0) return text + u"no duplicates found";
  return text + counted(result.setCount(), u"set", u"sets") + u", " +
         counted(duplicates, u"duplicate", u"duplicates") + u", " + u16(byteCount(bytes)) +
         u" in duplicates";
}

std::u16string wipeSummary(const WipeTally& tally) {
  std::u16string text = u"wiped ";
  if (tally.cancelled) {
    text += u16(std::to_string(tally.wiped)) + u" of " +
            counted(static_cast<std::uint64_t>(tally.total), u"file", u"files");
  } else {
    text += counted(static_cast<std::uint64_t>(tally.wiped), u"file", u"files");
  }
  text += u", " + u16(byteCount(tally.freed)) + u" freed";
  if (tally.kept > 0) text += u"; kept " + u16(std::to_string(tally.kept));
  if (tally.cancelled) text += u"; cancelled";
  return text;
}

}  // namespace twinnow
