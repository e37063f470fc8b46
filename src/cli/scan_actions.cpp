#include "cli/scan_actions.h"

#include <span>

#include "files/wiped_names.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// What the action does, as a past participle ("deleted") and as a verb ("delete").
struct Verbs {
  const char* done;
  const char* todo;
};

Verbs verbsOf(ScanAction action) {
  switch (action) {
    case ScanAction::kTrash:
      return {"trashed", "trash"};
    case ScanAction::kHardlink:
      return {"hard-linked", "hard-link"};
    case ScanAction::kReflink:
      return {"reflinked", "reflink"};
    case ScanAction::kDelete:
    case ScanAction::kNone:
      break;
  }
  return {"deleted", "delete"};
}

SetAct setActOf(ScanAction action) {
  switch (action) {
    case ScanAction::kTrash:
      return SetAct::kTrash;
    case ScanAction::kHardlink:
      return SetAct::kHardlink;
    case ScanAction::kReflink:
      return SetAct::kReflink;
    case ScanAction::kDelete:
    case ScanAction::kNone:
      break;
  }
  return SetAct::kDelete;
}

std::string count(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ScanActions::ScanActions(FileSystem& fs, const ScanOptions& options, CancelToken& cancel,
                         std::function<int()> interrupts, Report report, Shown shown)
    : fs_(fs),
      options_(options),
      cancel_(cancel),
      interrupts_(std::move(interrupts)),
      report_(std::move(report)),
      shown_(std::move(shown)) {}

void ScanActions::actOnSets(
    const SearchResult& result, const std::vector<std::size_t>& sets, unsigned threads,
    const std::function<void(std::size_t, const std::vector<FileDone>&)>& each) {
  if (sets.empty()) return;
  // Each set's duplicates in order: a hard link of the kept copy is told at once (nothing to
  // free, the two names are one file already); the others are jobs, one run a set.
  std::vector<FileJob> jobs;
  ActWatch watch;
  std::vector<std::vector<FileDone>> told(sets.size());
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const std::span<const std::int32_t> members = result.set(sets[k]);
    const FileRecord& keep = result.files()[members.front()];
    for (std::size_t i = 1; i < members.size(); ++i) {
      const FileRecord& doomed = result.files()[members[i]];
      if (sameFileObject(doomed, keep)) {
        told[k].push_back({FileDone::How::kLinkedAlready,
                           "skipped",
                           {},
                           0,
                           "skipped " + shown_(fs_.rules().plainForm(doomed.path.text())) +
                               ": already a hard link of the kept copy",
                           {}});
      } else {
        told[k].emplace_back();  // the job's, once it has ended
        jobs.push_back({&doomed, &keep, false});
      }
    }
    watch.runEnds.push_back(jobs.size());
  }
  std::size_t firstJob = 0;
  watch.runDone = [&](std::size_t k, std::span<const ActedFile> acted) {
    std::size_t n = 0;
    for (FileDone& file : told[k]) {
      if (file.how == FileDone::How::kLinkedAlready) continue;
      const ActedFile& one = acted[n++];
      file = one.begun ? outcome(*jobs[firstJob].doomed, one.result)
                       : FileDone{FileDone::How::kStopped, "kept", "interrupted", 0, {}, {}};
      ++firstJob;
    }
    record(told[k], true);
    each(k, told[k]);
    std::vector<FileDone>().swap(told[k]);
  };
  ActOptions act = actOptions();
  act.threads = threads;
  actOnFiles(fs_, jobs, act, stops(), watch);
}

std::vector<FileDone> ScanActions::actOnEmpty(const SearchResult& result) {
  std::vector<FileDone> done;
  if (!options_.actZero || options_.act == ScanAction::kNone) return done;
  WipedNames acted(fs_);
  for (const FileRecord& zero : result.emptyFiles()) {
    if (stopped()) {
      done.push_back({FileDone::How::kStopped, "kept", "interrupted", 0, {}, {}});
      continue;
    }
    const ListedFile listed = listedFile(zero);
    if (acted.has(listed)) {
      done.push_back(
          {FileDone::How::kAlreadyDone,
           "skipped",
           {},
           0,
           "skipped " + shown_(fs_.rules().plainForm(zero.path.text())) + ": already done",
           {}});
      continue;
    }
    done.push_back(act(zero, nullptr));
    if (done.back().how == FileDone::How::kDone) acted.add(listed);
  }
  record(done, false);
  return done;
}

bool ScanActions::stopped() const {
  if (interrupts_ && interrupts_() > 0) cancel_.cancel();
  return cancel_.cancelled();
}

void ScanActions::record(const std::vector<FileDone>& done, bool ofSet) {
  bool setNotReached = false;
  for (const FileDone& file : done) {
    if (!file.line.empty()) report_(file.line);
    switch (file.how) {
      case FileDone::How::kDone:
        ++done_;
        bytes_ += file.bytes;
        break;
      case FileDone::How::kKept:
        ++kept_;
        ++keptWhy_[file.why];
        break;
      case FileDone::How::kLinkedAlready:
        ++linkedAlready_;
        break;
      case FileDone::How::kAlreadyDone:
        ++alreadyDone_;
        break;
      case FileDone::How::kStopped:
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

ActOptions ScanActions::actOptions() const {
  ActOptions options;
  options.act = setActOf(options_.act);
  options.dryRun = options_.dryRun;
  return options;
}

ActStops ScanActions::stops() {
  return {[this] { return stopped(); }, [this] { return !stoppedNow(); }};
}

FileDone ScanActions::act(const FileRecord& doomed, const FileRecord* stays) {
  const ActStops stop = stops();
  return outcome(doomed, actOnFile(fs_, FileJob{&doomed, stays, false}, actOptions(), stop.goOn));
}

FileDone ScanActions::outcome(const FileRecord& doomed, const WipeResult& result) const {
  const std::string path = shown_(fs_.rules().plainForm(doomed.path.text()));
  const Verbs verbs = verbsOf(options_.act);
  if (result.deleted()) {
    const std::string verb = options_.dryRun ? std::string("would ") + verbs.todo : verbs.done;
    return {FileDone::How::kDone, verb, {}, doomed.size, verb + " " + path, {}};
  }
  // A file in hand when the stop came, put back: told like any file kept.
  const std::string why = reason(result);
  const std::u16string leftAt = fs_.rules().plainForm(result.leftAt);
  std::string line = "kept " + path + ": " + why;
  if (!leftAt.empty()) line += ", it is now at " + shown_(leftAt);
  return {FileDone::How::kKept, "kept", why, 0, line, leftAt};
}

std::string ScanActions::reason(const WipeResult& result) const {
  switch (result.outcome) {
    case WipeOutcome::kChanged:
      return "it changed since the run";
    case WipeOutcome::kCopyGone:
      return "the copy to keep is gone";
    case WipeOutcome::kSameFile:
      return "it is the copy to keep under another name";
    case WipeOutcome::kCopyDiffers:
      return "the copy to keep changed since the run";
    case WipeOutcome::kFalseMatch:
      return "a full comparison found it differs from the copy to keep";
    case WipeOutcome::kCopyChanged:
      return "the copy to keep changed while the two were compared";
    case WipeOutcome::kUnreadable:
      return "it or the copy to keep could not be read";
    case WipeOutcome::kNotEmpty:
      return "it is no longer empty";
    case WipeOutcome::kOtherFileSystem:
      return "the copy to keep is on another file system";
    case WipeOutcome::kOwnerDiffers:
      return "its owner or permissions differ from those of the copy to keep";
    case WipeOutcome::kNotSupported: {
      std::string why = options_.act == ScanAction::kReflink ? "its file system cannot share blocks"
                        : options_.act == ScanAction::kTrash ? "no trash can take it"
                                                             : "its file system cannot do this";
      // Where the system said why (a trash folder it refused to make), its words follow; a
      // bare "not supported" would only say the same again.
      const Status& error = result.error;
      if (!error.ok() && (error.systemCode() != 0 || error.code() != kErrorNotSupported)) {
        why += ": " + utf16ToUtf8(fs_.platform().describe(error));
      }
      return why;
    }
    case WipeOutcome::kNotDeleted: {
      // The place the file was left goes on its own line only, so the summary counts the
      // reason once for all such files.
      std::string why = std::string("could not be ") + verbsOf(options_.act).done + ": " +
                        utf16ToUtf8(fs_.platform().describe(result.error));
      if (!result.leftAt.empty()) why += "; its name was taken meanwhile";
      return why;
    }
    case WipeOutcome::kDeleted:
    case WipeOutcome::kStopped:
      break;
  }
  return "interrupted";
}

std::string ScanActions::summary() const {
  if (done_ == 0 && kept_ == 0 && linkedAlready_ == 0 && alreadyDone_ == 0 &&
      setsNotReached_ == 0 && emptyNotReached_ == 0) {
    return {};
  }
  const Verbs verbs = verbsOf(options_.act);
  const bool dry = options_.dryRun;
  std::string text = (dry ? std::string("would ") + verbs.todo : std::string(verbs.done)) + " " +
                     count(done_, "file", "files") + ", " + std::to_string(bytes_) + " bytes ";
  switch (options_.act) {
    case ScanAction::kReflink:
      text += dry ? "to share" : "shared";
      break;
    case ScanAction::kTrash:
      text += dry ? "to move to the trash" : "moved to the trash";
      break;
    default:
      text += dry ? "to free" : "freed";
      break;
  }
  if (kept_ > 0) {
    text += "; kept " + count(kept_, "file", "files") + " (";
    bool first = true;
    for (const auto& [why, n] : keptWhy_) {
      text += (first ? "" : "; ") + why + ": " + std::to_string(n);
      first = false;
    }
    text += ")";
  }
  if (linkedAlready_ > 0) {
    text += "; skipped " + count(linkedAlready_, "hard link", "hard links") + " of the kept copy";
  }
  if (alreadyDone_ > 0) {
    text +=
        "; skipped " + count(alreadyDone_, "line of a file", "lines of files") + " already done";
  }
  if (setsNotReached_ > 0 || emptyNotReached_ > 0) {
    text += "; interrupted: ";
    if (setsNotReached_ > 0) text += count(setsNotReached_, "set", "sets");
    if (setsNotReached_ > 0 && emptyNotReached_ > 0) text += " and ";
    if (emptyNotReached_ > 0) text += count(emptyNotReached_, "zero-byte file", "zero-byte files");
    text += " not reached";
  }
  return text;
}

}  // namespace twinnow
