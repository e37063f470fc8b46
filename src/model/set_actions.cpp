/*
 * Tracks which copy of each set stays, and carries out one act on a list of files over a worker
 * pool. KeptCopies is built from a result and moved on by wiped(); actOnFiles does not call it, so
 * the caller must report each file gone before asking again what stays. actOnFiles hands each job
 * to actOnFile on a worker, while look passes the ended runs and counts on to the watch. Results,
 * end flags and a counter are shared between the two sides.
 */
#include "model/set_actions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "search/worker_pool.h"
#include "util/cores.h"

namespace twinnow {

// Only the result's address is kept, so the result must outlive this object. gone_ takes its size
// from setOf_, which works because the class declares setOf_ first.
KeptCopies::KeptCopies(const SearchResult& result)
    : result_(&result),
      setOf_(result.files().size(), -1),
      gone_(setOf_.size(), 0),
      kept_(result.setCount(), 0) {
  for (std::size_t k = 0; k < result.setCount(); ++k) {
    for (const std::int32_t member : result.set(k)) {
      if (member >= 0 && static_cast<std::size_t>(member) < setOf_.size()) {
        setOf_[member] = static_cast<std::int32_t>(k);
      }
    }
  }
}

std::int32_t KeptCopies::setOf(std::int32_t record) const {
  if (record < 0 || static_cast<std::size_t>(record) >= setOf_.size()) return -1;
  return setOf_[record];
}

std::int32_t KeptCopies::keptOf(std::int32_t set) const {
  if (set < 0 || static_cast<std::size_t>(set) >= kept_.size()) return -1;
  const std::span<const std::int32_t> members = result_->set(set);
  return kept_[set] < members.size() ? members[kept_[set]] : -1;
}

bool KeptCopies::isDuplicate(std::int32_t record) const {
  const std::int32_t set = setOf(record);
  return set >= 0 && !gone_[record] && keptOf(set) != record;
}

std::int32_t KeptCopies::staysFor(std::int32_t record) const {
  const std::int32_t set = setOf(record);
  if (set < 0) return -1;
  const std::int32_t kept = keptOf(set);
  if (kept != record) return kept;
  const std::span<const std::int32_t> members = result_->set(set);
  // The kept copy is the first member still there, so the search starts behind it. With members 4,
  // 7, 9 and 7 wiped, asking for 4 gives 9.
  for (std::size_t i = kept_[set] + 1; i < members.size(); ++i) {
    if (!gone_[members[i]]) return members[i];
  }
  return -1;
}

void KeptCopies::wiped(std::int32_t record) {
  const std::int32_t set = setOf(record);
  if (set < 0) return;
  gone_[record] = 1;
  const std::span<const std::int32_t> members = result_->set(set);
  // The position only moves forward. With members 4, 7, 9, wiping 7 leaves it at 0; wiping 4 then
  // moves it to 2. Once all are gone it equals the member count, which keptOf turns into -1.
  std::size_t& kept = kept_[set];
  while (kept < members.size() && gone_[members[kept]]) ++kept;
}

WipeResult actOnFile(FileSystem& fs, const FileJob& job, const ActOptions& options,
                     const std::function<bool()>& betweenChunks) {
  const ListedFile doomed = listedFile(*job.doomed);
  if (job.last) return wipeLast(fs, doomed);
  if (job.stays == nullptr) {
    if (options.dryRun) return previewEmpty(fs, doomed);
    // There is no copy to link to here, so every act but kTrash goes to wipeEmpty.
    return options.act == SetAct::kTrash ? trashEmpty(fs, doomed) : wipeEmpty(fs, doomed);
  }
  const ListedFile stays = listedFile(*job.stays);
  if (options.dryRun) {
    const bool oneFile = options.act == SetAct::kHardlink || options.act == SetAct::kSymlink;
    const bool sameFileSystem = options.act == SetAct::kHardlink || options.act == SetAct::kReflink;
    return previewDuplicate(fs, doomed, stays, sameFileSystem, oneFile);
  }
  switch (options.act) {
    case SetAct::kTrash:
      return trashDuplicate(fs, doomed, stays, betweenChunks);
    case SetAct::kHardlink:
      return linkDuplicate(fs, doomed, stays, betweenChunks);
    case SetAct::kReflink:
      return cloneDuplicate(fs, doomed, stays, betweenChunks);
    case SetAct::kSymlink:
      return symlinkDuplicate(fs, doomed, stays, options.absoluteLinks, betweenChunks);
    case SetAct::kDelete:
      break;
  }
  return wipeDuplicate(fs, doomed, stays, betweenChunks);
}

namespace {

// How often the waiting thread looks at how far the acting has got: often enough that a window
// hears of each end soon, and can answer Cancel between two files.
constexpr std::chrono::milliseconds kLookEvery(2);
// The longest the window goes without being told, as long as no file ends.
constexpr std::chrono::milliseconds kTellEvery(50);

}  // namespace

std::vector<ActedFile> actOnFiles(FileSystem& fs, const std::vector<FileJob>& jobs,
                                  const ActOptions& options, const ActStops& stops,
                                  const ActWatch& watch) {
  std::vector<ActedFile> acted(jobs.size());
  const std::function<bool()> goOn = stops.goOn ? stops.goOn : [] { return true; };
  // A job's result is read on this thread only after its flag is seen set.
  const auto ended = std::make_unique<std::atomic<bool>[]>(jobs.size());
  std::atomic<std::size_t> endedCount{0};
  const auto task = [&](std::size_t k) {
    // A job skipped by a stop is still flagged and counted as ended, since its run could not be
    // told otherwise.
    if (!stops.stopped || !stops.stopped()) {
      acted[k].result = actOnFile(fs, jobs[k], options, goOn);
      acted[k].begun = true;
    }
    // Pairs with the acquire in tellRuns, which makes the result written above visible there. The
    // counter carries no result, so relaxed order is enough for it.
    ended[k].store(true, std::memory_order_release);
    endedCount.fetch_add(1, std::memory_order_relaxed);
  };

  std::size_t run = 0;
  std::size_t firstOpen = 0;  // the first job not seen ended, of run `run`
  // Jobs end in any order, but firstOpen waits at the first open one. With runEnds 2 and 5 and
  // only job 1 open, nothing is told; once it ends, one call tells run 0 with jobs 0 and 1, then
  // run 1 with jobs 2 to 4.
  const auto tellRuns = [&] {
    for (; run < watch.runEnds.size(); ++run) {
      const std::size_t end = std::min(watch.runEnds[run], jobs.size());
      while (firstOpen < end && ended[firstOpen].load(std::memory_order_acquire)) ++firstOpen;
      if (firstOpen < end) return;
      const std::size_t begin = run == 0 ? 0 : std::min(watch.runEnds[run - 1], end);
      if (watch.runDone) watch.runDone(run, std::span(acted).subspan(begin, end - begin));
    }
  };
  std::size_t told = 0;
  auto toldAt = std::chrono::steady_clock::now();
  const auto look = [&] {
    tellRuns();
    const std::size_t now = endedCount.load(std::memory_order_relaxed);
    const auto clock = std::chrono::steady_clock::now();
    if (!watch.progress || (now == told && clock - toldAt < kTellEvery)) return;
    told = now;
    toldAt = clock;
    watch.progress(now);
  };
  if (jobs.empty()) {
    tellRuns();  // runs of no job
    return acted;
  }
  {
    WorkerPool pool(options.threads == 0 ? usableCores() : options.threads);
    pool.run(jobs.size(), task, look, kLookEvery);
  }
  // The last look may have come before the last jobs ended, so the remaining runs are told here.
  tellRuns();
  if (watch.progress) watch.progress(jobs.size());
  return acted;
}

}  // namespace twinnow
