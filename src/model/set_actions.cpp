#include "model/set_actions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "util/cores.h"

namespace twinnow {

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
  std::size_t& kept = kept_[set];
  while (kept < members.size() && gone_[members[kept]]) ++kept;
}

WipeResult actOnFile(FileSystem& fs, const FileJob& job, const ActOptions& options,
                     const std::function<bool()>& betweenChunks) {
  const ListedFile doomed = listedFile(*job.doomed);
  if (job.last) return wipeLast(fs, doomed);
  if (job.stays == nullptr) {
    if (options.dryRun) return previewEmpty(fs, doomed);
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

std::vector<WipeResult> actOnFiles(FileSystem& fs, const std::vector<FileJob>& jobs,
                                   const ActOptions& options, const CancelToken& cancel,
                                   const std::function<bool()>& betweenChunks,
                                   const std::function<void(std::size_t)>& progress) {
  std::vector<WipeResult> results(jobs.size(), WipeResult(WipeOutcome::kStopped));
  if (jobs.empty()) return results;
  unsigned threads = options.threads == 0 ? usableCores() : options.threads;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs.size()));
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t endedCount = 0;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
      if (!cancel.cancelled()) results[k] = actOnFile(fs, jobs[k], options, betweenChunks);
      const std::lock_guard lock(mutex);
      ++endedCount;
      ended.notify_one();
    }
  };
  std::vector<std::jthread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
  // Told on this thread, each time a file ends, how far the acting has got.
  std::size_t told = 0;
  while (true) {
    std::size_t now;
    {
      std::unique_lock lock(mutex);
      ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return endedCount != told; });
      now = endedCount;
    }
    if (now == jobs.size()) break;
    told = now;
    if (progress) progress(now);
  }
  workers.clear();
  if (progress) progress(jobs.size());
  return results;
}

}  // namespace twinnow
