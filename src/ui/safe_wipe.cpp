#include "ui/safe_wipe.h"

#include "ui/visible_controls.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// What follows each reason's count in the message, by WipeOutcome.
constexpr std::array<const char16_t*, kWipeOutcomeCount> kReasonTexts = {
    u"",
    u"changed or gone since the run listed it",
    u"its copy to keep is gone",
    u"its copy to keep is the same file under another name (a link or a mount)",
    u"its copy to keep no longer has the same content",
    u"a full comparison found it differs from its copy to keep",
    u"its copy to keep changed while they were compared",
    u"it or its copy to keep could not be read to compare them",
    u"it is no longer empty",
    u"",
    u"",  // the system's reasons, one line each
    u"its copy to keep is on another file system",
    u"the system cannot do this here",
    u"its owner or permissions differ from those of its copy to keep",
};

// message() passes over both of these in its loop over the reasons: a stop is not reported, and
// refused deletes get their own lines from refusals_.
constexpr auto kStopped = static_cast<std::size_t>(WipeOutcome::kStopped);
constexpr auto kNotDeleted = static_cast<std::size_t>(WipeOutcome::kNotDeleted);

std::u16string count(int n) { return u16(std::to_string(n)); }

}  // namespace

// A refused delete is counted twice, by outcome for total() and by the system's words for the
// lines of message().
void KeptFiles::add(const WipeResult& result, const std::u16string& systemReason) {
  const auto outcome = static_cast<std::size_t>(result.outcome);
  ++counts_[outcome];
  if (outcome == kNotDeleted) ++refusals_[systemReason];
  if (!result.leftAt.empty()) leftAt_.push_back(result.leftAt);
}

int KeptFiles::kept() const {
  int sum = 0;
  for (std::size_t i = 1; i < counts_.size(); ++i) sum += i == kStopped ? 0 : counts_[i];
  return sum;
}

std::u16string KeptFiles::message() const {
  const int kept = this->kept();
  if (kept == 0) return {};
  std::u16string text = u"Kept " + count(kept) + (kept == 1 ? u" file" : u" files") +
                        u" that could not be wiped safely; " +
                        (kept == 1 ? u"its line stays" : u"their lines stay") + u":";
  for (std::size_t i = 1; i < counts_.size(); ++i) {
    if (counts_[i] != 0 && i != kStopped && i != kNotDeleted)
      text.append(u"\r").append(count(counts_[i])).append(u": ").append(kReasonTexts[i]);
  }
  for (const auto& [reason, n] : refusals_) {
    text.append(u"\r")
        .append(count(n))
        .append(u": could not be deleted: ")
        .append(withVisibleControls(reason));
  }
  if (!leftAt_.empty()) {
    text.append(u"\r\r")
        .append(leftAt_.size() == 1 ? u"This file" : u"These files")
        .append(u" could not be put back under ")
        .append(leftAt_.size() == 1
                    ? u"its name, which another file took meanwhile; it is now at:"
                    : u"their names, which other files took meanwhile; they are now at:");
    for (const std::u16string& place : leftAt_)
      text.append(u"\r").append(withVisibleControls(place));
  }
  return text;
}

const FileRecord* lineRecord(const ListBox& list, const SearchResult& result, std::int32_t line) {
  return result.record(list.text(line).starts_with(u'0') ? RecordKind::kEmpty : RecordKind::kFile,
                       list.itemData(line));
}

}  // namespace twinnow
