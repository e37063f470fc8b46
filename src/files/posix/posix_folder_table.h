#ifndef TWINNOW_FILES_POSIX_POSIX_FOLDER_TABLE_H_
#define TWINNOW_FILES_POSIX_POSIX_FOLDER_TABLE_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "files/platform.h"

namespace twinnow::posix {

// Descriptors of the folders one run's listed files lie in, so that every file is opened by its
// name alone instead of its path being walked from the root: the walk's own (adopt), or where
// the walk lent none, one opened (O_PATH) by the first thread that asks for the folder. Closed,
// or let go of, when the table goes.
//
// A folder's descriptor stays the folder that was opened, wherever it is moved: a file opened
// through it after its folder (or a folder above) was moved or renamed is the one of that name
// in the moved folder, not whatever the old path names by then. A folder removed, or a name no
// longer found in it, is looked up again by the whole path (openListed), so that a folder put
// in the old one's place is read as a whole-path open would read it.
//
// At most a quarter of the process's limit of open files is taken (the walk, the reads of
// larger files and the caller keep the rest), and at most half of what growDescriptorTable
// grew the descriptor table to; folders past that, and folders that cannot be opened, have
// their files opened by whole path. Several threads at once.
class FolderTable final : public ListedFolders {
 public:
  FolderTable();
  // With room for at most `room` folders' descriptors.
  explicit FolderTable(std::ptrdiff_t room);
  ~FolderTable() override;
  FolderTable(const FolderTable&) = delete;
  FolderTable& operator=(const FolderTable&) = delete;

  // The descriptor of the folder `path` lies in, and in `*leaf` its name within it; -1 where the
  // file is to be opened by its whole path (no folder part, the table full, the folder not
  // opened). `*lent`, where given, says whether the descriptor is the one the walk listed the
  // folder by (adopt) rather than one opened by path later.
  int folderOf(const std::string& path, const char** leaf, bool* lent = nullptr);
  // Takes in the folder `folder` (ending in "/") open as `fd`, which `owner` keeps open until
  // the table lets go of it, so that its files are opened through it and the folder is not
  // opened again. False, nothing taken, where the folder is in already or there is no room.
  bool adopt(std::string_view folder, int fd, std::shared_ptr<const void> owner);

 private:
  struct Entry {
    std::size_t hash;
    int fd;  // -1 for a folder that did not open or found no room
    std::string folder;
    // What keeps `fd` open where the table did not open it itself.
    std::shared_ptr<const void> owner;
  };
  // Puts `entry` into a free slot from its hash on. Under the lock of its hash, with a slot
  // counted in `used_`.
  void insert(const Entry* entry);
  // The entry of `folder` (of hash `hash`) if it is in, else null. No lock: entries are only
  // ever added, each published whole.
  const Entry* find(std::string_view folder, std::size_t hash) const;

  // Open addressing, at most half full; an entry stays until the table goes.
  std::size_t mask_;
  std::unique_ptr<std::atomic<const Entry*>[]> slots_;
  std::atomic<std::size_t> used_{0};
  std::ptrdiff_t room_;
  std::atomic<std::ptrdiff_t> opened_{0};
  // A folder's first users take its lock, so that it is opened once; other folders go on.
  static constexpr std::size_t kLocks = 64;
  std::array<std::mutex, kLocks> locks_;
};

// Grows the process's descriptor table once to what a table of folders fills, so that no run
// waits for it to grow: best called while the process has one thread. Later calls do nothing.
void growDescriptorTable();

// Whether an open relative to a folder that failed with `error` is tried again by whole path:
// the folder was removed or moved away from under its name, or its name now names a file.
bool retriedByWholePath(int error);

// Opens the listed file `path` with `flags`: by its name in its folder's descriptor of
// `folders` where there is one (a failure retriedByWholePath gives again by whole path), else
// by whole path. A descriptor, or -1 with errno. `*inListedFolder`, where given, says whether
// it opened by name in a folder the walk lent (ListedRead::inListedFolder).
int openListed(FolderTable* folders, const std::string& path, int flags,
               bool* inListedFolder = nullptr);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_FOLDER_TABLE_H_
