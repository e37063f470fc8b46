/*
 * Turns the results of acting on files into words: for the scanner a line per file and a closing
 * tally, for the window one message and a title text. On the scanner's path fileDone() words one
 * result with actVerbs() and keptReason(), and ActTally adds up such accounts until summary() is
 * asked for. On the window's path KeptFiles counts raw results by outcome, and message() words
 * them at the end. Both paths look reasons up in kKeptWords by the outcome's number, so its rows
 * must follow the order of WipeOutcome.
 */
#include "model/outcome_texts.h"

#include "util/byte_count.h"
#include "util/counted.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// Why a file was kept, by WipeOutcome: the scanner's words, then the window's. Null where the
// words depend on the act or the system's answer; empty where no file is kept for it.
struct KeptWords {
  const char* scanner;
  const char16_t* window;
};
// A new outcome needs its row at the matching position. Too few rows still compile, leaving null
// pointers at the end, and swapped rows would give the wrong reason without any error.
constexpr std::array<KeptWords, kWipeOutcomeCount> kKeptWords = {{
    {"", u""},  // deleted
    {"it changed since the run", u"changed or gone since the run listed it"},
    {"the copy to keep is gone", u"its copy to keep is gone"},
    {"it is the copy to keep under another name",
     u"its copy to keep is the same file under another name (a link or a mount)"},
    {"the copy to keep changed since the run", u"its copy to keep no longer has the same content"},
    {"a full comparison found it differs from the copy to keep",
     u"a full comparison found it differs from its copy to keep"},
    {"the copy to keep changed while the two were compared",
     u"its copy to keep changed while they were compared"},
    {"it or the copy to keep could not be read",
     u"it or its copy to keep could not be read to compare them"},
    {"it is no longer empty", u"it is no longer empty"},
    {"interrupted", u""},  // the window counts no cancel as a kept file
    {nullptr, u""},        // the system's reasons, one line each
    {"the copy to keep is on another file system", u"its copy to keep is on another file system"},
    {nullptr, u"the system cannot do this here"},
    {"its owner or permissions differ from those of the copy to keep",
     u"its owner or permissions differ from those of its copy to keep"},
}};

constexpr auto kStopped = static_cast<std::size_t>(WipeOutcome::kStopped);
constexpr auto kNotDeleted = static_cast<std::size_t>(WipeOutcome::kNotDeleted);

}  // namespace

ActVerbs actVerbs(SetAct act) {
  switch (act) {
    case SetAct::kTrash:
      return {"trashed", "trash"};
    case SetAct::kHardlink:
      return {"hard-linked", "hard-link"};
    case SetAct::kReflink:
      return {"reflinked", "reflink"};
    case SetAct::kSymlink:
      return {"symlinked", "symlink"};
    // Leaves the switch for the return below, which also gives the delete words to a value without
    // a case.
    case SetAct::kDelete:
      break;
  }
  return {"deleted", "delete"};
}

// The reason doubles as the key ActTally groups by, so it holds no path of the file: files kept
// for the same cause must give the same text to be counted together.
std::string keptReason(const WipeResult& result, SetAct act, Platform& platform) {
  switch (result.outcome) {
    case WipeOutcome::kNotSupported: {
      std::string why = act == SetAct::kReflink   ? "its file system cannot share blocks"
                        : act == SetAct::kTrash   ? "no trash can take it"
                        : act == SetAct::kSymlink ? "no symbolic link can be made here"
                                                  : "its file system cannot do this";
      // Where the system said why (a trash folder it refused to make), its words follow; a
      // bare "not supported" would only say the same again.
      const Status& error = result.error;
      // The system's words are added when it gave a code of its own, even with kErrorNotSupported,
      // or when the error is of another kind. With system code 0 and kErrorNotSupported the text
      // ends at the act's own words.
      if (!error.ok() && (error.systemCode() != 0 || error.code() != kErrorNotSupported)) {
        why += ": " + utf16ToUtf8(platform.describe(error));
      }
      return why;
    }
    case WipeOutcome::kNotDeleted: {
      // The place the file was left goes on its own line only, so the summary counts the
      // reason once for all such files.
      std::string why = std::string("could not be ") + actVerbs(act).done + ": " +
                        utf16ToUtf8(platform.describe(result.error));
      if (!result.leftAt.empty()) why += "; its name was taken meanwhile";
      return why;
    }
    case WipeOutcome::kDeleted:
      return "interrupted";
    // The remaining outcomes take their words from the table, kStopped its "interrupted". Outcomes
    // with null scanner words must have a case above, since a std::string cannot be built from a
    // null pointer.
    default:
      return kKeptWords[static_cast<std::size_t>(result.outcome)].scanner;
  }
}

FileDone FileDone::notReached() { return {How::kStopped, "kept", "interrupted", 0, {}, {}}; }

// The reason goes into the line alone; `why` stays empty because summary() counts skipped files by
// `how`, not by reason.
FileDone FileDone::skipped(How how, const std::string& path, std::string_view why) {
  return {how, "skipped", {}, 0, "skipped " + path + ": " + std::string(why), {}};
}

// Only a file acted on carries its size: deleting one of 4096 bytes gives bytes 4096 and "deleted
// PATH", while a kept one gives 0 and so cannot swell the tally. A dry run changes the verb but
// still reports kDone with the size.
FileDone fileDone(FileSystem& fs, const FileRecord& doomed, const WipeResult& result, SetAct act,
                  bool dryRun, const ShownPath& shown) {
  const std::string path = shown(fs.rules().plainForm(doomed.path.text()));
  const ActVerbs verbs = actVerbs(act);
  if (result.deleted()) {
    const std::string verb = dryRun ? std::string("would ") + verbs.todo : verbs.done;
    return {FileDone::How::kDone, verb, {}, doomed.size, verb + " " + path, {}};
  }
  // A file in hand when the stop came, put back: told like any file kept.
  const std::string why = keptReason(result, act, fs.platform());
  const std::u16string leftAt = fs.rules().plainForm(result.leftAt);
  std::string line = "kept " + path + ": " + why;
  if (!leftAt.empty()) line += ", it is now at " + shown(leftAt);
  return {FileDone::How::kKept, "kept", why, 0, line, leftAt};
}

void ActTally::add(const std::vector<FileDone>& done, bool ofSet) {
  bool setNotReached = false;
  for (const FileDone& file : done) {
    switch (file.how) {
      case FileDone::How::kDone:
        ++done_;
        bytes_ += file.bytes;
        break;
      case FileDone::How::kKept:
        ++kept_;
        // Raised together with kept_, so the counts by reason in the summary add up to the number
        // of kept files.
        ++keptWhy_[file.why];
        break;
      case FileDone::How::kLinkedAlready:
        ++linkedAlready_;
        break;
      case FileDone::How::kAlreadyDone:
        ++alreadyDone_;
        break;
      case FileDone::How::kStopped:
        // Three unreached duplicates of one set count as one set, three unreached zero-byte files
        // as three. Hence the flag, which is added once after the loop.
        if (ofSet) {
          setNotReached = true;
        } else {
          ++emptyNotReached_;
        }
        break;
    }
  }
  if (setNotReached) ++setsNotReached_;
}

std::string ActTally::summary(SetAct act, bool dryRun) const {
  // With at least one count above zero the text opens with the done count, even if that is 0
  // because every file was kept.
  if (done_ == 0 && kept_ == 0 && linkedAlready_ == 0 && alreadyDone_ == 0 &&
      setsNotReached_ == 0 && emptyNotReached_ == 0) {
    return {};
  }
  const ActVerbs verbs = actVerbs(act);
  std::string text = (dryRun ? std::string("would ") + verbs.todo : std::string(verbs.done)) + " " +
                     counted(done_, "file", "files") + ", " + std::to_string(bytes_) + " bytes ";
  switch (act) {
    case SetAct::kReflink:
      text += dryRun ? "to share" : "shared";
      break;
    case SetAct::kTrash:
      text += dryRun ? "to move to the trash" : "moved to the trash";
      break;
    default:
      text += dryRun ? "to free" : "freed";
      break;
  }
  if (kept_ > 0) {
    text += "; kept " + counted(kept_, "file", "files") + " (";
    bool first = true;
    // The map is ordered by its text, so the reasons come out alphabetically, not by count or by
    // when they arose.
    for (const auto& [why, n] : keptWhy_) {
      text += (first ? "" : "; ") + why + ": " + std::to_string(n);
      first = false;
    }
    text += ")";
  }
  if (linkedAlready_ > 0) {
    text += "; skipped " + counted(linkedAlready_, "hard link", "hard links") + " of the kept copy";
  }
  if (alreadyDone_ > 0) {
    text +=
        "; skipped " + counted(alreadyDone_, "line of a file", "lines of files") + " already done";
  }
  if (setsNotReached_ > 0 || emptyNotReached_ > 0) {
    text += "; interrupted: ";
    if (setsNotReached_ > 0) text += counted(setsNotReached_, "set", "sets");
    if (setsNotReached_ > 0 && emptyNotReached_ > 0) text += " and ";
    if (emptyNotReached_ > 0)
      text += counted(emptyNotReached_, "zero-byte file", "zero-byte files");
    text += " not reached";
  }
  return text;
}

void KeptFiles::add(const WipeResult& result, const std::u16string& systemReason) {
  const auto outcome = static_cast<std::size_t>(result.outcome);
  ++counts_[outcome];
  // Refusals are also counted by the system's words, so that message() can give each its own line
  // in place of one shared line for kNotDeleted.
  if (outcome == kNotDeleted) ++refusals_[systemReason];
  if (!result.leftAt.empty()) leftAt_.push_back(result.leftAt);
}

int KeptFiles::kept() const {
  int sum = 0;
  // Starts at 1 to pass over the deleted outcome at index 0. With counts of 5 deleted, 2 changed
  // and 1 stopped the sum is 2.
  for (std::size_t i = 1; i < counts_.size(); ++i) sum += i == kStopped ? 0 : counts_[i];
  return sum;
}

std::u16string KeptFiles::message(
    const std::function<std::u16string(std::u16string_view)>& shown) const {
  const int kept = this->kept();
  if (kept == 0) return {};
  std::u16string text = u"Kept " + u16(std::to_string(kept)) + (kept == 1 ? u" file" : u" files") +
                        u" that could not be wiped safely; " +
                        (kept == 1 ? u"its line stays" : u"their lines stay") + u":";
  for (std::size_t i = 1; i < counts_.size(); ++i) {
    // kNotDeleted has no window words in the table; its files are listed from refusals_ below.
    // Leaving it in would add a line with a number and no reason.
    if (counts_[i] != 0 && i != kStopped && i != kNotDeleted) {
      text.append(u"\r")
          .append(u16(std::to_string(counts_[i])))
          .append(u": ")
          .append(kKeptWords[i].window);
    }
  }
  for (const auto& [reason, n] : refusals_) {
    text.append(u"\r")
        .append(u16(std::to_string(n)))
        .append(u": could not be deleted: ")
        .append(shown(reason));
  }
  if (!leftAt_.empty()) {
    text.append(u"\r\r")
        .append(leftAt_.size() == 1 ? u"This file" : u"These files")
        .append(u" could not be put back under ")
        .append(leftAt_.size() == 1
                    ? u"its name, which another file took meanwhile; it is now at:"
                    : u"their names, which other files took meanwhile; they are now at:");
    for (const std::u16string& place : leftAt_) text.append(u"\r").append(shown(place));
  }
  return text;
}

std::u16string wipeSummary(const WipeTally& tally) {
  std::u16string text = u"wiped ";
  // After a cancel the noun follows the total, not the number wiped: 1 of 6 gives "wiped 1 of 6
  // files".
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
