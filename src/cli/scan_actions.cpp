/*
 * Turns the scan's sets and zero-byte files into jobs for the shared wipe code, and its results
 * back into lines, counts and a closing summary. Duplicates of sets go into one flat job list for
 * the worker pool, whose results come back a set at a time; zero-byte files are handled one after
 * another on the calling thread. Both paths run through outcome() and record(), so their wording
 * and counts agree. The user's interrupts reach the work as two questions, answered afresh at each
 * asking.
 */
#include "cli/scan_actions.h"

#include <span>

#include "files/wiped_names.h"

namespace twinnow {

namespace {

SetAct setActOf(ScanAction action) {
  switch (action) {
    case ScanAction::kTrash:
      return SetAct::kTrash;
    case ScanAction::kHardlink:
      return SetAct::kHardlink;
    case ScanAction::kReflink:
      return SetAct::kReflink;
    case ScanAction::kSymlink:
      return SetAct::kSymlink;
    // kNone comes out as kDelete too, so it has to be ruled out before anything is acted on, as
    // actOnEmpty does.
    case ScanAction::kDelete:
    case ScanAction::kNone:
      break;
  }
  return SetAct::kDelete;
}

}  // namespace

// `fs`, `options` and `cancel` are held by reference and must outlive this object.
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
  // A hard link of the kept copy is left alone: nothing to free, the two names are one file
  // already. Every other duplicate is a job, one run of them a set.
  const auto linked = [&result](std::span<const std::int32_t> members, std::size_t i) {
    return sameFileObject(*result.record(RecordKind::kFile, members[i]),
                          *result.record(RecordKind::kFile, members.front()));
  };
  // With folder sets, the files inside duplicate folders are left out.
  const auto membersOf = [&](std::size_t set) {
    // Asked once to build the jobs and again when the set is told; both answers must list the same
    // members in the same order.
    if (folders_ != nullptr) return folders_->fileSet(set);
    const std::span<const std::int32_t> all = result.set(set);
    return std::vector<std::int32_t>(all.begin(), all.end());
  };
  std::vector<FileJob> jobs;
  ActWatch watch;
  for (const std::size_t set : sets) {
    const std::vector<std::int32_t> members = membersOf(set);
    for (std::size_t i = 1; i < members.size(); ++i) {
      if (linked(members, i)) continue;
      jobs.push_back({result.record(RecordKind::kFile, members[i]),
                      result.record(RecordKind::kFile, members.front()), false});
    }
    // Pushed for a set without jobs too, so that position k here stays position k in `sets`. A set
    // with one duplicate and one linked name, a set all linked, then a pair give the ends 1, 1, 2.
    watch.runEnds.push_back(jobs.size());
  }
  // Each set told in the duplicates' order once its jobs have ended.
  watch.runDone = [&](std::size_t k, std::span<const ActedFile> acted) {
    const std::vector<std::int32_t> members = membersOf(sets[k]);
    std::vector<FileDone> done;
    // `acted` has entries only for members that became jobs, so `n` moves on only past those. With
    // kept copy, linked name, duplicate, the duplicate at i = 2 takes acted[0].
    std::size_t n = 0;
    for (std::size_t i = 1; i < members.size(); ++i) {
      const FileRecord& doomed = *result.record(RecordKind::kFile, members[i]);
      if (linked(members, i)) {
        done.push_back(FileDone::skipped(FileDone::How::kLinkedAlready,
                                         shown_(fs_.rules().plainForm(doomed.path.text())),
                                         "already a hard link of the kept copy"));
        continue;
      }
      const ActedFile& one = acted[n++];
      done.push_back(one.begun ? outcome(doomed, one.result) : FileDone::notReached());
    }
    // Before `each`, so that a set's lines are out and counted when the caller hears of it.
    record(done, true);
    each(k, done);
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
      // The loop goes on after a stop, so that the files not reached get their entries and are
      // counted as well.
      done.push_back(FileDone::notReached());
      continue;
    }
    const ListedFile listed = listedFile(zero);
    if (acted.has(listed)) {
      done.push_back(FileDone::skipped(FileDone::How::kAlreadyDone,
                                       shown_(fs_.rules().plainForm(zero.path.text())),
                                       "already done"));
      continue;
    }
    done.push_back(act(zero, nullptr));
    // A file that was kept is not remembered, so a second listing of it is tried again.
    if (done.back().how == FileDone::How::kDone) acted.add(listed);
  }
  record(done, false);
  return done;
}

bool ScanActions::stopped() const {
  // The interrupt is passed on to the shared token, so whoever else watches that token stops too.
  if (interrupts_ && interrupts_() > 0) cancel_.cancel();
  return cancel_.cancelled();
}

void ScanActions::record(const std::vector<FileDone>& done, bool ofSet) {
  for (const FileDone& file : done) {
    // A file without a line is still counted below.
    if (!file.line.empty()) report_(file.line);
  }
  tally_.add(done, ofSet);
}

ActOptions ScanActions::actOptions() const {
  ActOptions options;
  options.act = setActOf(options_.act);
  options.dryRun = options_.dryRun;
  options.absoluteLinks = options_.absoluteLinks;
  return options;
}

ActStops ScanActions::stops() {
  // The two answer in opposite senses: true means stop in the first, go on in the second. After
  // one interrupt both are true: nothing new begins, yet a comparison in hand runs on.
  return {[this] { return stopped(); }, [this] { return !stoppedNow(); }};
}

// Passes on only the question for the file in hand; callers ask stopped() before they begin one.
FileDone ScanActions::act(const FileRecord& doomed, const FileRecord* stays) {
  const ActStops stop = stops();
  return outcome(doomed, actOnFile(fs_, FileJob{&doomed, stays, false}, actOptions(), stop.goOn));
}

FileDone ScanActions::outcome(const FileRecord& doomed, const WipeResult& result) const {
  return fileDone(fs_, doomed, result, setActOf(options_.act), options_.dryRun, shown_);
}

std::string ScanActions::summary() const {
  std::string text = tally_.summary(setActOf(options_.act), options_.dryRun);
  if (foldersRemoved_ > 0) {
    // The separator goes in only after earlier text: with no file part, one folder removed and two
    // kept give "removed 1 folder; kept 2 folders that still held something".
    text += std::string(text.empty() ? "" : "; ") +
            (options_.dryRun ? "would remove " : "removed ") + std::to_string(foldersRemoved_) +
            (foldersRemoved_ == 1 ? " folder" : " folders");
  }
  if (foldersKept_ > 0) {
    text += std::string(text.empty() ? "" : "; ") + "kept " + std::to_string(foldersKept_) +
            (foldersKept_ == 1 ? " folder" : " folders") + " that still held something";
  }
  return text;
}

}  // namespace twinnow
