#include "files/posix/posix_folder_table.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace twinnow::posix {

namespace {

#ifdef O_PATH
// Only a place to open names in: no read access to the folder is asked for, nothing is read.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The process's descriptor table grows by doubling, and in a process of several threads every
// growth waits until each processor has passed a quiescent point (18 ms on a busy machine,
// longer than a whole run of a small tree), every open of every thread with it. Grown once
// while the process may still have one thread, it holds the folders without growing in a run.
constexpr rlim_t kGrownTable = 4096;
constexpr rlim_t kShareOfLimit = 4;

rlim_t openLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  return limit.rlim_cur;
}

// The descriptor table's size after growing it to kGrownTable, or where the limit is lower to
// the limit; 0 where it could not be grown.
rlim_t grownTable() {
  static const rlim_t grown = [] {
    const rlim_t size = std::min(kGrownTable, openLimit());
    if (size == 0) return rlim_t{0};
    // A duplicate at the table's last place grows it; any open descriptor will do.
    int from = -1;
    for (int fd = 0; fd <= 2 && from < 0; ++fd) {
      if (::fcntl(fd, F_GETFD) >= 0) from = fd;
    }
    const bool own = from < 0;
    if (own) from = ::open("/", kFolderFlags);
    if (from < 0) return rlim_t{0};
    const int last = ::fcntl(from, F_DUPFD_CLOEXEC, static_cast<int>(size - 1));
    if (last >= 0) ::close(last);
    if (own) ::close(from);
    return last >= 0 ? size : rlim_t{0};
  }();
  return grown;
}

// Folders kept open at most: half the grown table, and a quarter of the open-file limit (the
// walk, the reads of larger files and the caller keep the rest).
std::ptrdiff_t folderRoom() {
  const rlim_t table = std::max<rlim_t>(grownTable(), 256);
  return static_cast<std::ptrdiff_t>(std::min(table / 2, openLimit() / kShareOfLimit));
}

std::size_t hashOf(std::string_view folder) { return std::hash<std::string_view>{}(folder); }

}  // namespace

void growDescriptorTable() { grownTable(); }

FolderTable::FolderTable() : FolderTable(folderRoom()) {}

FolderTable::FolderTable(std::ptrdiff_t room) : room_(std::max<std::ptrdiff_t>(room, 0)) {
  // Room for twice the folders that may be opened (those that failed are kept too), half full.
  std::size_t capacity = 64;
  while (capacity < 4 * static_cast<std::size_t>(room_)) capacity *= 2;
  mask_ = capacity - 1;
  slots_ = std::make_unique<std::atomic<const Entry*>[]>(capacity);
}

FolderTable::~FolderTable() {
  for (std::size_t i = 0; i <= mask_; ++i) {
    const Entry* entry = slots_[i].load(std::memory_order_relaxed);
    if (entry == nullptr) continue;
    if (entry->fd >= 0 && entry->owner == nullptr) ::close(entry->fd);
    delete entry;
  }
}

const FolderTable::Entry* FolderTable::find(std::string_view folder, std::size_t hash) const {
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Entry* entry = slots_[i].load(std::memory_order_acquire);
    if (entry == nullptr) return nullptr;
    if (entry->hash == hash && entry->folder == folder) return entry;
  }
}

int FolderTable::folderOf(const std::string& path, const char** leaf, bool* lent) {
  if (lent != nullptr) *lent = false;
  const std::size_t slash = path.rfind('/');
  // A name of its own is needed: "", "." and ".." never name a listed file.
  if (slash == std::string::npos || slash + 1 >= path.size()) return -1;
  *leaf = path.c_str() + slash + 1;
  const std::string_view folder(path.data(), slash + 1);
  const std::size_t hash = hashOf(folder);
  if (const Entry* entry = find(folder, hash)) {
    if (lent != nullptr) *lent = entry->owner != nullptr;
    return entry->fd;
  }
  // Half full: the folders not in by now have their files opened by whole path.
  const std::size_t most = (mask_ + 1) / 2;
  if (used_.load(std::memory_order_relaxed) >= most) return -1;
  std::lock_guard lock(locks_[(hash >> 20) % kLocks]);
  if (const Entry* entry = find(folder, hash)) {
    if (lent != nullptr) *lent = entry->owner != nullptr;
    return entry->fd;
  }
  if (used_.fetch_add(1) >= most) {
    --used_;
    return -1;
  }
  int fd = -1;
  if (opened_.fetch_add(1) < room_) {
    fd = ::open(std::string(folder).c_str(), kFolderFlags);
    if (fd < 0) --opened_;
  } else {
    --opened_;
  }
  insert(new Entry{hash, fd, std::string(folder), nullptr});
  return fd;
}

bool FolderTable::adopt(std::string_view folder, int fd, std::shared_ptr<const void> owner) {
  if (folder.empty() || folder.back() != '/' || fd < 0) return false;
  const std::size_t hash = hashOf(folder);
  const std::size_t most = (mask_ + 1) / 2;
  std::lock_guard lock(locks_[(hash >> 20) % kLocks]);
  if (find(folder, hash) != nullptr) return false;
  if (used_.fetch_add(1) >= most) {
    --used_;
    return false;
  }
  if (opened_.fetch_add(1) >= room_) {
    --opened_;
    --used_;
    return false;
  }
  insert(new Entry{hash, fd, std::string(folder), std::move(owner)});
  return true;
}

void FolderTable::insert(const Entry* entry) {
  // Another folder's first user may take a slot on the way meanwhile: the next one is tried.
  for (std::size_t i = entry->hash & mask_;; i = (i + 1) & mask_) {
    const Entry* empty = nullptr;
    if (slots_[i].compare_exchange_strong(empty, entry, std::memory_order_release,
                                          std::memory_order_relaxed)) {
      return;
    }
  }
}

bool retriedByWholePath(int error) {
  return error == ENOENT || error == ESTALE || error == ENOTDIR;
}

int openListed(FolderTable* folders, const std::string& path, int flags, bool* inListedFolder) {
  if (inListedFolder != nullptr) *inListedFolder = false;
  if (folders != nullptr) {
    const char* leaf = nullptr;
    bool lent = false;
    const int dir = folders->folderOf(path, &leaf, &lent);
    if (dir >= 0) {
      const int fd = ::openat(dir, leaf, flags);
      if (fd >= 0 && inListedFolder != nullptr) *inListedFolder = lent;
      if (fd >= 0 || !retriedByWholePath(errno)) return fd;
    }
  }
  return ::open(path.c_str(), flags);
}

}  // namespace twinnow::posix
