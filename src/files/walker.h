#ifndef TWINNOW_FILES_WALKER_H_
#define TWINNOW_FILES_WALKER_H_

#include <functional>
#include <string>

#include "files/file_system.h"
#include "files/find_entry.h"
#include "files/folder_bounds.h"
#include "files/listing_pool.h"

namespace twinnow {

using CollectFn = std::function<void(const WalkEntry&)>;

// Why a folder of the walk was not listed.
enum class NotListed {
  kUnreadable,  // access denied, or the listing failed part-way
  kTooLong,     // its path is longer than the system can open
};

// What the walk passes over, for the caller to tell the user. Paths are in the walk's form
// (long-path form on the NT family); a folder ends in a separator. Either may be left empty.
struct WalkReports {
  // A link or junction not followed: it leads outside every listed folder.
  std::function<void(const std::u16string& link)> linkNotFollowed;
  // A folder that could not be listed (one that is gone or is no folder is not reported), with
  // the system's failure.
  std::function<void(const std::u16string& folder, NotListed why, const Status& error)>
      folderNotListed;
  // What a wipe that never ended left in a hold folder: back at `path` (`leftAt` empty), or
  // still held at `leftAt`, its name being taken or the hold unreadable (`path` is then the
  // name it had, empty where the hold could not be read; `why` why). The walk never lists a hold
  // folder.
  std::function<void(const std::u16string& path, const std::u16string& leftAt, const Status& why)>
      holdRecovered;
  // A folder's listing begins: its entries follow, then folderEnded (not after a cancel). A
  // folder that is not listed (gone, unreadable, listed before in this walk) has neither.
  std::function<void(const std::u16string& folder)> folderBegun;
  // The listing begun last has ended, `complete` unless it failed part-way.
  std::function<void(bool complete)> folderEnded;
};

// How a walk runs.
struct WalkControl {
  // Folders listed at once, the caller's thread included, at most 64: 1 lists on the caller's
  // thread alone (a rotational disk, where parallel listing only adds seeks), 0 one per core.
  unsigned listingThreads = 1;
  // Asked before each entry and each folder; true ends the walk there. May be left empty.
  std::function<bool()> cancelled;
  // How deep the walk goes, and whether it stays on the root's volume (links and junctions
  // included); the folders it does not enter are passed over without a word.
  Descent descent;
  // The run's table of folder handles (Platform::listedFolders), or null: each folder listed is
  // lent to it (FolderListing::keepFolderIn), so that its files are read without opening it
  // again.
  ListedFolders* folders = nullptr;
};

// Lists the tree under `sRoot` without recursion and calls `collect` for every folder and for
// every file whose lower-cased name matches `sPattern`. All entries of a folder come before its
// subfolders; subfolders in reverse order of discovery. Within one walk a folder already listed
// (same identity) is not listed again, so links back to an ancestor end. A link or junction to
// a folder is followed only when it leads inside `bounds`; it is then not reported to `collect`
// either. A hold folder a wipe left (hold_name.h) is never listed: the platform puts back what it
// holds where its run has ended, and a file put back is reported as one of its folder. Other
// threads may list folders ahead; `collect` and the reports are called on the
// caller's thread, in the same order whatever the number of threads.
void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect, const FolderBounds& bounds,
                const WalkReports& reports = {}, const WalkControl& control = {});
// As above, bounded by `sRoot` alone.
void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect);

// Copies attributes, time stamps and size (cut into its halves) from a listed entry.
void fillWalkEntry(const FolderEntry& data, WalkEntry& entry);

}  // namespace twinnow

#endif  // TWINNOW_FILES_WALKER_H_
