#include "files/listing_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "files/hold_name.h"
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
// Of a folder listed whole, its last subfolders queued in turn: the walk takes the last one
// found right after the folder, the one before it after that one's subtree.
constexpr std::size_t kSubfoldersQueued = 2;
// Per listing thread at most: folders queued or listed ahead of the walk, entries held for the
// walk and listings left open for it. Past any of them a thread queues no more subfolders nor
// begins one queued, and past the entries it leaves the rest of a subfolder it lists to the
// walk's thread. Open listings stay far below the usual limit of a process's open files.
constexpr std::size_t kAheadPerThread = 64;
constexpr std::size_t kMaxAhead = 1024;
constexpr std::size_t kBufferedPerThread = 1024;
constexpr std::size_t kLeftPerThread = 4;

}  // namespace

struct ReadAhead {
  enum class Stage { kQueued, kListing, kLeft, kDone, kTaken };

  ReadAhead(std::u16string path, Subfolder where, std::uint32_t levels)
      : folder(std::move(path)), depth(levels), from(std::move(where)) {}

  const std::u16string folder;
  // Levels below the root.
  const std::uint32_t depth;
  // Given up once the folder is opened, or once no thread will open it.
  Subfolder from;
  // The rest under the pool's lock.
  Stage stage = Stage::kQueued;
  // The walk has reached the folder and takes its entries as they come.
  bool reached = false;
  bool dropped = false;
  bool opened = false;
  // Counted among the folders ahead of the walk.
  bool ahead = true;
  // Queued by a listing thread, below a folder it listed.
  bool below = false;
  Status openStatus;
  FileIdentity identity;
  // The listing's handle, taken before the first subfolder among the entries is handed over.
  std::shared_ptr<const FolderHandle> handle;
  std::vector<FolderEntry> entries;
  // The rest of a listing a thread left unread (kLeft).
  std::unique_ptr<FolderListing> rest;
  Status ending;
  // Subfolders queued when the folder was listed whole, in the order found.
  std::vector<std::shared_ptr<ReadAhead>> subfolders;
};

bool keepEntry(FolderEntry& entry, const std::u16string& pattern) {
  const std::size_t nul = entry.name.find(u'\0');
  if (nul != std::u16string::npos) entry.name.resize(nul);
  if (entry.name == u"." || entry.name == u"..") return false;
  if (entry.attributes & kAttrDirectory) return true;
  return pattern == u"*" || matchPattern(lowerCase(entry.name), pattern);
}

bool entersSubfolder(const Descent& descent, std::uint32_t depth, const FileIdentity& holder,
                     const FolderEntry& entry) {
  if (depth >= descent.maxDepth) return false;
  return !descent.sameVolume || !entry.id.known || !holder.known ||
         entry.id.volume == holder.volume;
}

ListingPool::ListingPool(Platform& platform, std::u16string pattern, char16_t separator,
                         unsigned threads, Descent descent, ListedFolders* folders)
    : platform_(platform),
      pattern_(std::move(pattern)),
      separator_(separator),
      descent_(descent),
      folders_(folders),
      maxAhead_(std::min(kAheadPerThread * threads, kMaxAhead)),
      maxBuffered_(kBufferedPerThread * threads),
      maxLeft_(kLeftPerThread * threads),
      limit_(threads) {
  threads_.reserve(threads);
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

std::shared_ptr<ReadAhead> ListingPool::queueLocked(std::u16string folder, Subfolder from,
                                                    std::uint32_t depth) {
  auto job = std::make_shared<ReadAhead>(std::move(folder), std::move(from), depth);
  ++ahead_;
  queue_.push_back(job);
  return job;
}

std::shared_ptr<ReadAhead> ListingPool::readAhead(const std::u16string& folder, Subfolder from,
                                                  std::uint32_t depth) {
  std::shared_ptr<ReadAhead> job;
  {
    std::lock_guard lock(mutex_);
    job = queueLocked(folder, std::move(from), depth);
  }
  work_.notify_one();
  // One more thread for each folder handed out until all are running: the threads start only
  // where there is something to list, and together with the queue.
  if (threads_.size() < limit_) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Out of threads: the walk's own thread lists what the others do not begin.
    }
  }
  return job;
}

void ListingPool::queueSubfoldersLocked(ReadAhead& job, const std::vector<std::u16string>& names) {
  if (!roomLocked()) return;
  const std::size_t room = maxAhead_ > ahead_ ? maxAhead_ - ahead_ : 0;
  // The last found is queued last, so that a thread begins it first.
  for (std::size_t i = names.size() - std::min(names.size(), room); i < names.size(); ++i) {
    job.subfolders.push_back(queueLocked(job.folder + names[i] + separator_,
                                         {job.handle, names[i].size(), false}, job.depth + 1));
    job.subfolders.back()->below = true;
  }
}

const std::u16string& ListingPool::folderOf(const ReadAhead& job) { return job.folder; }

std::shared_ptr<const FolderHandle> ListingPool::handle(ReadAhead& job) {
  std::lock_guard lock(mutex_);
  return job.handle;
}

ListingPool::Begun ListingPool::begin(ReadAhead& job, Status* opened, FileIdentity* folder) {
  std::unique_lock lock(mutex_);
  if (job.ahead) {
    job.ahead = false;
    --ahead_;
  }
  if (job.stage == ReadAhead::Stage::kQueued) {
    job.stage = ReadAhead::Stage::kTaken;
    job.from = {};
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
    buffered_ -= job.entries.size();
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
    --left_;
    return Taken::kListing;
  }
  *ending = job.ending;
  return Taken::kEnd;
}

std::vector<std::shared_ptr<ReadAhead>> ListingPool::subfolders(ReadAhead& job) {
  std::vector<std::shared_ptr<ReadAhead>> taken;
  std::lock_guard lock(mutex_);
  taken.swap(job.subfolders);
  return taken;
}

void ListingPool::drop(ReadAhead& job) {
  // Closed and freed once the lock is released.
  std::vector<std::unique_ptr<FolderListing>> rests;
  std::vector<std::shared_ptr<ReadAhead>> below;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i == 0 || i <= below.size(); ++i) {
      ReadAhead& next = i == 0 ? job : *below[i - 1];
      next.dropped = true;
      if (next.ahead) {
        next.ahead = false;
        --ahead_;
      }
      // No thread begins it now.
      if (next.stage == ReadAhead::Stage::kQueued) {
        next.stage = ReadAhead::Stage::kTaken;
        next.from = {};
      }
      next.handle.reset();
      buffered_ -= next.entries.size();
      next.entries.clear();
      if (next.rest) {
        rests.push_back(std::move(next.rest));
        --left_;
      }
      for (std::shared_ptr<ReadAhead>& subfolder : next.subfolders) {
        below.push_back(std::move(subfolder));
      }
      next.subfolders.clear();
    }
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
      // Without room a subfolder is left to the walk's thread.
      if (job->below && !roomLocked()) continue;
      job->stage = ReadAhead::Stage::kListing;
    }
    list(*job);
  }
}

void ListingPool::list(ReadAhead& job) {
  std::unique_ptr<FolderListing> listing;
  // Only this thread reads `from` once the folder is begun.
  const Status opened = platform_.listSubfolder(job.from.parent, job.folder, job.from.nameLength,
                                                job.from.link, &listing);
  {
    std::lock_guard lock(mutex_);
    job.from = {};
    job.opened = true;
    job.openStatus = opened;
    if (listing) job.identity = listing->folder();
    if (!opened.ok()) job.stage = ReadAhead::Stage::kDone;
  }
  ready_.notify_one();
  if (!opened.ok()) return;
  if (folders_ != nullptr) listing->keepFolderIn(folders_);

  std::vector<FolderEntry> batch;
  batch.reserve(kBatch);
  // The last subfolders found, not links: those the walk judges itself.
  std::vector<std::u16string> names;
  std::shared_ptr<const FolderHandle> handle;
  bool handleAsked = false;
  for (;;) {
    bool more = true;
    while (batch.size() < kBatch && !stopping_) {
      FolderEntry entry;
      if (!listing->next(&entry)) {
        more = false;
        break;
      }
      if (!keepEntry(entry, pattern_)) continue;
      if ((entry.attributes & kAttrDirectory) != 0 && !handleAsked) {
        handleAsked = true;
        handle = listing->handle();
      }
      // A wipe's hold folder is the walk's to judge, and never listed.
      std::uint64_t pid = 0;
      if ((entry.attributes & (kAttrDirectory | kAttrReparsePoint)) == kAttrDirectory &&
          !parseHoldFolderName(entry.name, &pid) &&
          entersSubfolder(descent_, job.depth, listing->folder(), entry)) {
        if (names.size() == kSubfoldersQueued) names.erase(names.begin());
        names.push_back(entry.name);
      }
      batch.push_back(std::move(entry));
    }
    std::unique_lock lock(mutex_);
    if (stopping_ || job.dropped) {
      job.stage = ReadAhead::Stage::kDone;
      break;
    }
    if (handle && !job.handle) job.handle = handle;
    buffered_ += batch.size();
    if (job.entries.empty()) {
      job.entries.swap(batch);
    } else {
      for (FolderEntry& entry : batch) job.entries.push_back(std::move(entry));
    }
    batch.clear();
    if (!more) {
      job.ending = listing->ending();
      if (job.ending.ok()) queueSubfoldersLocked(job, names);
      const std::size_t queued = job.subfolders.size();
      job.stage = ReadAhead::Stage::kDone;
      lock.unlock();
      ready_.notify_one();
      // This thread takes one of them itself next; one more is woken for each of the others,
      // not every idle thread for each folder.
      for (std::size_t i = 1; i < queued; ++i) work_.notify_one();
      break;
    }
    if (job.reached) {
      ready_.notify_one();
      // The walk takes this folder now, so waiting for it to make room cannot block it.
      room_.wait(lock, [&] { return stopping_ || job.dropped || job.entries.size() < kBuffered; });
    } else if (job.entries.size() >= kBuffered || (job.below && buffered_ >= maxBuffered_)) {
      job.rest = std::move(listing);
      job.stage = ReadAhead::Stage::kLeft;
      ++left_;
      // The walk may have reached it meanwhile.
      lock.unlock();
      ready_.notify_one();
      return;
    }
  }
}

}  // namespace twinnow
