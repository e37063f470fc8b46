#include "files/listing_pool.h"

#include <system_error>
#include <utility>

#include "util/lower_case.h"
#include "util/match_pattern.h"

namespace twinnow {

namespace {

// Entries a thread reads before handing them over: few enough that the walk's thread starts
// early on a large folder, enough that the lock is taken rarely.
constexpr std::size_t kBatch = 64;
// Entries read ahead of the walk in one folder at most, so that memory stays bounded on large
// folders: a thread then waits while the walk takes the folder, else it leaves the rest of it
// to the walk's thread.
constexpr std::size_t kBuffered = 1024;

}  // namespace

struct ReadAhead {
  enum class Stage { kQueued, kListing, kLeft, kDone, kTaken };

  explicit ReadAhead(std::u16string path) : folder(std::move(path)) {}

  const std::u16string folder;
  // The rest under the pool's lock.
  Stage stage = Stage::kQueued;
  // The walk has reached the folder and takes its entries as they come.
  bool reached = false;
  bool dropped = false;
  bool opened = false;
  Status openStatus;
  FileIdentity identity;
  std::vector<FolderEntry> entries;
  // The rest of a listing a thread left unread (kLeft).
  std::unique_ptr<FolderListing> rest;
  Status ending;
};

bool keepEntry(FolderEntry& entry, const std::u16string& pattern) {
  const std::size_t nul = entry.name.find(u'\0');
  if (nul != std::u16string::npos) entry.name.resize(nul);
  if (entry.name == u"." || entry.name == u"..") return false;
  if (entry.attributes & kAttrDirectory) return true;
  return pattern == u"*" || matchPattern(lowerCase(entry.name), pattern);
}

ListingPool::ListingPool(Platform& platform, std::u16string pattern, unsigned threads)
    : platform_(platform), pattern_(std::move(pattern)) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Out of threads: the walk's own thread lists what the others do not.
      break;
    }
  }
}

ListingPool::~ListingPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  room_.notify_all();
  // The jthreads join as they go.
}

std::shared_ptr<ReadAhead> ListingPool::readAhead(const std::u16string& folder) {
  auto job = std::make_shared<ReadAhead>(folder);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  work_.notify_one();
  return job;
}

ListingPool::Begun ListingPool::begin(ReadAhead& job, Status* opened, FileIdentity* folder) {
  std::unique_lock lock(mutex_);
  if (job.stage == ReadAhead::Stage::kQueued) {
    job.stage = ReadAhead::Stage::kTaken;
    return Begun::kYours;
  }
  job.reached = true;
  ready_.wait(lock, [&] { return job.opened; });
  *opened = job.openStatus;
  *folder = job.identity;
  return Begun::kOpened;
}

ListingPool::Taken ListingPool::take(ReadAhead& job, std::vector<FolderEntry>* entries,
                                     std::unique_ptr<FolderListing>* listing, Status* ending) {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] {
    return !job.entries.empty() || job.stage == ReadAhead::Stage::kLeft ||
           job.stage == ReadAhead::Stage::kDone;
  });
  if (!job.entries.empty()) {
    entries->swap(job.entries);
    job.entries.clear();
    lock.unlock();
    // The thread may wait for room.
    room_.notify_all();
    return Taken::kEntries;
  }
  if (job.stage == ReadAhead::Stage::kLeft) {
    job.stage = ReadAhead::Stage::kTaken;
    *listing = std::move(job.rest);
    return Taken::kListing;
  }
  *ending = job.ending;
  return Taken::kEnd;
}

void ListingPool::drop(ReadAhead& job) {
  std::unique_ptr<FolderListing> rest;
  {
    std::lock_guard lock(mutex_);
    job.dropped = true;
    job.entries.clear();
    rest = std::move(job.rest);
  }
  room_.notify_all();
}

void ListingPool::work() {
  for (;;) {
    std::shared_ptr<ReadAhead> job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.back());
      queue_.pop_back();
      if (job->stage != ReadAhead::Stage::kQueued) continue;
      job->stage = ReadAhead::Stage::kListing;
    }
    list(*job);
  }
}

void ListingPool::list(ReadAhead& job) {
  std::unique_ptr<FolderListing> listing;
  const Status opened = platform_.listFolder(job.folder, &listing);
  {
    std::lock_guard lock(mutex_);
    job.opened = true;
    job.openStatus = opened;
    if (listing) job.identity = listing->folder();
    if (!opened.ok()) job.stage = ReadAhead::Stage::kDone;
  }
  ready_.notify_one();
  if (!opened.ok()) return;

  std::vector<FolderEntry> batch;
  batch.reserve(kBatch);
  for (;;) {
    bool more = true;
    while (batch.size() < kBatch && !stopping_) {
      FolderEntry entry;
      if (!listing->next(&entry)) {
        more = false;
        break;
      }
      if (keepEntry(entry, pattern_)) batch.push_back(std::move(entry));
    }
    std::unique_lock lock(mutex_);
    if (stopping_ || job.dropped) {
      job.stage = ReadAhead::Stage::kDone;
      break;
    }
    if (job.entries.empty()) {
      job.entries.swap(batch);
    } else {
      for (FolderEntry& entry : batch) job.entries.push_back(std::move(entry));
    }
    batch.clear();
    if (!more) {
      job.ending = listing->ending();
      job.stage = ReadAhead::Stage::kDone;
      lock.unlock();
      ready_.notify_one();
      break;
    }
    if (job.reached) {
      ready_.notify_one();
      // The walk takes this folder now, so waiting for it to make room cannot block it.
      room_.wait(lock, [&] { return stopping_ || job.dropped || job.entries.size() < kBuffered; });
    } else if (job.entries.size() >= kBuffered) {
      job.rest = std::move(listing);
      job.stage = ReadAhead::Stage::kLeft;
      // The walk may have reached it meanwhile.
      lock.unlock();
      ready_.notify_one();
      return;
    }
  }
}

}  // namespace twinnow
