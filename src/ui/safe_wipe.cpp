#include "ui/safe_wipe.h"

#include "files/content_compare.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// What follows each reason's count in the message.
constexpr std::array<const char16_t*, 8> kReasonTexts = {
    u"",
    u"changed or gone since the run listed it",
    u"its copy to keep is gone",
    u"its copy to keep is the same file under another name (a link or a mount)",
    u"its copy to keep no longer has the same content",
    u"it or its copy to keep could not be read to compare them",
    u"it is no longer empty",
    u"",
};

std::uint64_t sizeOf(const tFileRec& record) {
  return (static_cast<std::uint64_t>(record.lSizeHigh) << 32) | record.lSizeLow;
}

// True when `path` names a file (not a folder) right now.
bool statusOfFile(FileSystem& fs, const std::u16string& path, FileStatus& status) {
  return fs.fileStatus(path, status) && (status.attributes & kAttrDirectory) == 0;
}

bool isListedFile(const FileStatus& now, const tFileRec& record) {
  return now.size == sizeOf(record) && now.lastWrite == record.ftLastWrite &&
         (!record.id.known || now.id == record.id);
}

bool inRun(const ListBox& list, const SearchState& state, std::int32_t line,
           const tFileRec& member) {
  const std::u16string text = list.text(line);
  if (!text.starts_with(u'>') && !text.starts_with(u' ')) return false;
  const tFileRec* record = lineRecord(list, state, line);
  return record != nullptr && record->sHash == member.sHash && sizeOf(*record) == sizeOf(member);
}

}  // namespace

void KeptFiles::add(KeepReason reason) { ++counts_[static_cast<std::size_t>(reason)]; }

int KeptFiles::total() const {
  int sum = 0;
  for (std::size_t i = 1; i < counts_.size(); ++i) sum += counts_[i];
  return sum;
}

std::u16string KeptFiles::message() const {
  const int stopped = counts_[static_cast<std::size_t>(KeepReason::kStopped)];
  const int kept = total() - stopped;
  if (kept == 0) return {};
  std::u16string text = u"Kept " + u16(std::to_string(kept)) + (kept == 1 ? u" file" : u" files") +
                        u" that could not be wiped safely; " +
                        (kept == 1 ? u"its line stays" : u"their lines stay") + u":";
  for (std::size_t i = 1; i + 1 < counts_.size(); ++i) {
    if (counts_[i] == 0) continue;
    text.append(u"\r")
        .append(u16(std::to_string(counts_[i])))
        .append(u": ")
        .append(kReasonTexts[i]);
  }
  return text;
}

const tFileRec* lineRecord(const ListBox& list, const SearchState& state, std::int32_t line) {
  const RecordTable& table = list.text(line).starts_with(u'0') ? state.aZeroFiles : state.aFiles;
  const std::int32_t index = list.itemData(line);
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return nullptr;
  return &table[index];
}

RunLines runOf(const ListBox& list, const SearchState& state, std::int32_t line) {
  RunLines run{line, line};
  const tFileRec* member = lineRecord(list, state, line);
  if (member == nullptr || !inRun(list, state, line, *member)) return run;
  while (run.first > 0 && inRun(list, state, run.first - 1, *member)) --run.first;
  while (run.last + 1 < list.listCount() && inRun(list, state, run.last + 1, *member)) ++run.last;
  return run;
}

std::int32_t keptLineOf(const ListBox& list, RunLines run, std::int32_t except) {
  for (std::int32_t i = run.first; i <= run.last; ++i) {
    if (i != except && list.text(i).starts_with(u'>')) return i;
  }
  return -1;
}

KeepReason checkDuplicateWipe(FileSystem& fs, const tFileRec& doomed, const tFileRec* stays,
                              const std::function<bool()>& betweenChunks) {
  FileStatus now;
  if (!statusOfFile(fs, doomed.sPath, now) || !isListedFile(now, doomed)) {
    return KeepReason::kChanged;
  }
  FileStatus kept;
  if (stays == nullptr || !statusOfFile(fs, stays->sPath, kept)) return KeepReason::kCopyGone;
  // Without identities the two cannot be told apart, and deleting one might delete both.
  if (!now.id.known || !kept.id.known || now.id == kept.id) return KeepReason::kSameFile;
  if (kept.size != now.size) return KeepReason::kCopyDiffers;
  switch (compareContent(fs, stays->sPath, doomed.sPath, betweenChunks)) {
    case ContentMatch::kSame:
      break;
    case ContentMatch::kDifferent:
      return KeepReason::kCopyDiffers;
    case ContentMatch::kUnreadable:
      return KeepReason::kUnreadable;
    case ContentMatch::kStopped:
      return KeepReason::kStopped;
  }
  // A long comparison leaves time for the file to change: look once more.
  FileStatus after;
  if (!statusOfFile(fs, doomed.sPath, after) || after.size != now.size ||
      after.lastWrite != now.lastWrite || after.id != now.id) {
    return KeepReason::kChanged;
  }
  return KeepReason::kNone;
}

KeepReason checkEmptyWipe(FileSystem& fs, const tFileRec& zero) {
  FileStatus now;
  if (!statusOfFile(fs, zero.sPath, now)) return KeepReason::kChanged;
  return now.size == 0 ? KeepReason::kNone : KeepReason::kNotEmpty;
}

}  // namespace twinnow
