#include "files/posix/posix_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <string_view>

#include "files/posix/posix_error.h"
#include "util/utf8.h"

namespace twinnow::posix {

std::uint32_t attributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  return (st.st_mode & S_IWUSR) ? kAttrNormal : kAttrReadOnly;
}

std::uint64_t fileTimeOf(const struct timespec& ts) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;
  const std::int64_t seconds = static_cast<std::int64_t>(ts.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 10000000ULL +
         static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      true};
}

namespace {

// Folder handles held at once, at most this share of the process's open-file limit, so that the
// reads behind the walk always find descriptors.
constexpr rlim_t kHandleShareOfLimit = 8;
constexpr rlim_t kMostHandles = 512;

std::atomic<rlim_t> openHandles{0};

class PosixFolderHandle final : public FolderHandle {
 public:
  explicit PosixFolderHandle(int fd) : fd_(fd) {}
  ~PosixFolderHandle() override {
    ::close(fd_);
    --openHandles;
  }
  int fd() const { return fd_; }

 private:
  const int fd_;
};

// Room for one more handle: counted in when there is.
bool reserveHandle() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  const rlim_t most = limit.rlim_cur == RLIM_INFINITY
                          ? kMostHandles
                          : std::min(kMostHandles, limit.rlim_cur / kHandleShareOfLimit);
  rlim_t held = openHandles.load();
  do {
    if (held >= most) return false;
  } while (!openHandles.compare_exchange_weak(held, held + 1));
  return true;
}

// What an entry of `dirFd` is, links followed or not. (statx asking only for the fields used
// measured no faster on ext4: both end in the same getattr.)
int statAt(int dirFd, const char* name, bool follow, struct stat* st) {
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  return ::fstatat(dirFd, name, st, flags);
}

class PosixListing final : public FolderListing {
 public:
  PosixListing(DIR* dir, FileIdentity folder) : FolderListing(folder), dir_(dir) {}
  ~PosixListing() override { ::closedir(dir_); }

  std::shared_ptr<const FolderHandle> handle() override {
    if (!askedForHandle_) {
      askedForHandle_ = true;
      if (reserveHandle()) {
        const int fd = ::fcntl(::dirfd(dir_), F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) {
          handle_ = std::make_shared<PosixFolderHandle>(fd);
        } else {
          --openHandles;
        }
      }
    }
    return handle_;
  }

  bool next(FolderEntry* entry) override {
    for (;;) {
      errno = 0;
      const dirent* found = ::readdir(dir_);
      if (found == nullptr) {
        if (errno != 0) end(posixError(errno));
        return false;
      }
      if (describe(*found, entry)) return true;
    }
  }

 private:
  // Fills `entry` for `found`; false when the walker may not see it (a link to a non-folder, a
  // dangling link, a FIFO, socket or device).
  bool describe(const dirent& found, FolderEntry* entry) {
    const char* name = found.d_name;
    // "." and ".." are never walked: named as folders without asking the system about them.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      *entry = FolderEntry{};
      entry->attributes = kAttrDirectory;
      entry->name = name[1] == '\0' ? u"." : u"..";
      return true;
    }
    // Where the file system gives the type, what the walk passes over costs no stat, and a link
    // only the one that follows it.
    switch (found.d_type) {
      case DT_FIFO:
      case DT_CHR:
      case DT_BLK:
      case DT_SOCK:
        return false;
      default:
        break;
    }
    const int dirFd = ::dirfd(dir_);
    struct stat st;
    bool link = found.d_type == DT_LNK;
    if (!link) {
      if (statAt(dirFd, name, false, &st) != 0) return false;
      link = S_ISLNK(st.st_mode);
    }
    if (link) {
      // Links to folders are reported, marked as links as Windows marks a junction; everything
      // else behind a link is passed over.
      if (statAt(dirFd, name, true, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    } else if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
      return false;
    }
    *entry = FolderEntry{};
    entry->attributes = attributesOf(st) | (link ? kAttrReparsePoint : 0);
    entry->creationTime = fileTimeOf(st.st_ctim);
    entry->lastAccessTime = fileTimeOf(st.st_atim);
    entry->lastWriteTime = fileTimeOf(st.st_mtim);
    if (S_ISREG(st.st_mode)) entry->size = static_cast<std::uint64_t>(st.st_size);
    entry->name = utf8ToUtf16(name);
    entry->id = identityOf(st);
    return true;
  }

  DIR* dir_;
  bool askedForHandle_ = false;
  std::shared_ptr<const FolderHandle> handle_;
};

Status listingOf(DIR* dir, std::unique_ptr<FolderListing>* listing) {
  struct stat st;
  FileIdentity identity;
  if (::fstat(::dirfd(dir), &st) == 0) identity = identityOf(st);
  *listing = std::make_unique<PosixListing>(dir, identity);
  return Status::success();
}

}  // namespace

Status listFolder(const std::string& folder, std::unique_ptr<FolderListing>* listing) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return posixError(errno);
  return listingOf(dir, listing);
}

Status listSubfolder(const FolderHandle* parent, const std::u16string& folder,
                     std::size_t nameLength, bool link, std::unique_ptr<FolderListing>* listing) {
  const std::string path = utf16ToUtf8(folder);
  const auto* held = dynamic_cast<const PosixFolderHandle*>(parent);
  // A path the system cannot open whole stays unlisted, as its files could not be read by it.
  if (held != nullptr && nameLength > 0 && nameLength + 1 < folder.size() &&
      path.size() < PATH_MAX) {
    // The name lies between the separator before it and the trailing one.
    const std::string name =
        utf16ToUtf8(std::u16string_view(folder).substr(folder.size() - 1 - nameLength, nameLength));
    // As opendir opens; a folder that is not a link must not have become one.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (link ? 0 : O_NOFOLLOW);
    const int fd = ::openat(held->fd(), name.c_str(), flags);
    if (fd >= 0) {
      if (DIR* dir = ::fdopendir(fd)) return listingOf(dir, listing);
      ::close(fd);
    }
  }
  return listFolder(path, listing);
}

}  // namespace twinnow::posix
