#ifndef TWINNOW_FILES_LISTING_POOL_H_
#define TWINNOW_FILES_LISTING_POOL_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/platform.h"

namespace twinnow {

// Whether the walk sees `entry`: its name is cut at the first NUL; "." and ".." are dropped,
// and files whose lower-cased name does not match `pattern` (lower-cased already). Any thread.
bool keepEntry(FolderEntry& entry, const std::u16string& pattern);

// One folder handed to the listing threads, listed ahead of the walk.
struct ReadAhead;

// Threads that list the folders a walk will reach soon, so that the walk's own thread, which
// takes each folder in its order, mostly finds the entries read already (on POSIX each entry
// costs a stat). A folder no thread has begun is left to the walk's thread to list itself.
class ListingPool {
 public:
  // `threads` listing threads, none for 0; `pattern` as keepEntry takes it.
  ListingPool(Platform& platform, std::u16string pattern, unsigned threads);
  // Stops the threads after the entry each one is reading and waits for them.
  ~ListingPool();
  ListingPool(const ListingPool&) = delete;
  ListingPool& operator=(const ListingPool&) = delete;

  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

  // Queues `folder`; the folder queued last is begun first, as the walk takes the last folder
  // pushed first.
  std::shared_ptr<ReadAhead> readAhead(const std::u16string& folder);

  // What begin gives the walk's thread.
  enum class Begun { kYours, kOpened };
  // The walk reaches the folder: kYours when no thread has begun it (the caller lists it
  // itself, no thread ever will), else kOpened once it is opened, with the outcome.
  Begun begin(ReadAhead& job, Status* opened, FileIdentity* folder);
  // What take gives the walk's thread.
  enum class Taken { kEntries, kListing, kEnd };
  // The next entries of a begun folder, in listing order: kEntries with `*entries` replaced
  // by them; kListing when a thread left the rest unread, which the caller then reads from
  // `*listing`; kEnd when nothing is left, with the listing's ending in `*ending`.
  Taken take(ReadAhead& job, std::vector<FolderEntry>* entries,
             std::unique_ptr<FolderListing>* listing, Status* ending);
  // The walk does not want the folder's entries (it was listed before): reading stops.
  void drop(ReadAhead& job);

 private:
  void work();
  void list(ReadAhead& job);

  Platform& platform_;
  const std::u16string pattern_;
  std::mutex mutex_;
  // The threads wait for work here. Not through stop tokens: MinGW's stop callbacks can hang.
  std::condition_variable work_;
  // A thread that holds a full buffer of the folder being taken waits here for room.
  std::condition_variable room_;
  // The walk's thread waits here for the folder it takes.
  std::condition_variable ready_;
  // Folders handed out, begun from the back; ones the walk took meanwhile are skipped.
  std::vector<std::shared_ptr<ReadAhead>> queue_;
  // Set under the lock; read between entries without it.
  std::atomic<bool> stopping_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_LISTING_POOL_H_
