#ifndef TWINNOW_FILES_LISTING_POOL_H_
#define TWINNOW_FILES_LISTING_POOL_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// Which subfolders a walk enters: those down to `maxDepth` levels below its root (0: none), and
// with `sameVolume` only those on the volume of the folder that holds them.
struct Descent {
  std::uint32_t maxDepth = std::numeric_limits<std::uint32_t>::max();
  bool sameVolume = false;
};

// Whether the walk enters the subfolder listed as `entry` in the folder `holder`, which lies
// `depth` levels below the root, as far as the entry tells: a folder whose volume the listing
// does not give (the Windows families; there only a reparse point leads to another volume) is
// taken to be on the holder's. Any thread.
bool entersSubfolder(const Descent& descent, std::uint32_t depth, const FileIdentity& holder,
                     const FolderEntry& entry);

// One folder handed to the listing threads, listed ahead of the walk.
struct ReadAhead;

// Where a folder lies as Platform::listSubfolder takes it: the handle of the folder that holds
// it (null for a root, or where that folder gave none), the length of its own name, and whether
// it was listed as a link.
struct Subfolder {
  std::shared_ptr<const FolderHandle> parent;
  std::size_t nameLength = 0;
  bool link = false;
};

// Threads that list the folders a walk will reach soon, so that the walk's own thread, which
// takes each folder in its order, mostly finds the entries read already (on POSIX each entry
// costs a stat). A folder no thread has begun is left to the walk's thread to list itself. A
// thread that has listed a folder whole queues its last subfolders, which the walk takes right
// after it, so that chains of folders are listed ahead too; never links, as only the walk's
// thread judges where those lead.
class ListingPool {
 public:
  // Up to `threads` listing threads, none for 0, each started when a folder is first handed
  // out beyond those already started (a tree of one folder starts none); `pattern` as
  // keepEntry takes it; `separator` ends the subfolders queued; only subfolders `descent` lets
  // the walk enter are queued.
  // `folders`: where each folder listed is lent (FolderListing::keepFolderIn), or null.
  ListingPool(Platform& platform, std::u16string pattern, char16_t separator, unsigned threads,
              Descent descent = {}, ListedFolders* folders = nullptr);
  // Stops the threads after the entry each one is reading and waits for them.
  ~ListingPool();
  ListingPool(const ListingPool&) = delete;
  ListingPool& operator=(const ListingPool&) = delete;

  // The listing threads the pool may start.
  unsigned threads() const { return limit_; }

  // Queues `folder`, `depth` levels below the root and opened as `from` says; the folder queued
  // last is begun first, as the walk takes the last folder pushed first.
  std::shared_ptr<ReadAhead> readAhead(const std::u16string& folder, Subfolder from,
                                       std::uint32_t depth = 0);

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
  // After kEnd: the subfolders a thread queued for the folder, in the order it found them.
  std::vector<std::shared_ptr<ReadAhead>> subfolders(ReadAhead& job);
  // Once begun: the handle of the folder's listing (FolderListing::handle) when a thread took
  // one for the subfolders among the entries it has handed over; else null.
  std::shared_ptr<const FolderHandle> handle(ReadAhead& job);
  // The folder, ending in the separator, as readAhead or a listing thread queued it.
  static const std::u16string& folderOf(const ReadAhead& job);
  // The walk does not want the folder's entries (it was listed before, or it is a subfolder
  // the walk did not stack): reading stops, here and in the subfolders queued below it.
  void drop(ReadAhead& job);

 private:
  void work();
  void list(ReadAhead& job);
  std::shared_ptr<ReadAhead> queueLocked(std::u16string folder, Subfolder from,
                                         std::uint32_t depth);
  // Queues the last of `names`, subfolders of `job` in the order found, as room allows.
  void queueSubfoldersLocked(ReadAhead& job, const std::vector<std::u16string>& names);
  // Whether a thread may queue or begin another subfolder.
  bool roomLocked() const { return buffered_ < maxBuffered_ && left_ < maxLeft_; }

  Platform& platform_;
  const std::u16string pattern_;
  const char16_t separator_;
  const Descent descent_;
  ListedFolders* const folders_;
  // Caps on the counts below, so that memory and open listings stay bounded however wide or
  // deep the tree.
  const std::size_t maxAhead_;
  const std::size_t maxBuffered_;
  const std::size_t maxLeft_;
  std::mutex mutex_;
  // Folders queued or listed that the walk has not reached, and entries held for the walk.
  std::size_t ahead_ = 0;
  std::size_t buffered_ = 0;
  // Folders left part-read (kLeft), each holding its open listing.
  std::size_t left_ = 0;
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
  const unsigned limit_;
  // Started by the walk's thread only. Declared last, so they join before the rest goes.
  std::vector<std::jthread> threads_;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_LISTING_POOL_H_
