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
#include "files/posix/posix_folder_table.h"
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

// An open folder's descriptor, shared by its listing and, once lent, by the subfolders opened
// from it.
class PosixFolderHandle final : public FolderHandle {
 public:
  explicit PosixFolderHandle(int fd) : fd_(fd) {}
  ~PosixFolderHandle() override {
    ::close(fd_);
    if (lent_) --openHandles;
  }
  int fd() const { return fd_; }
  // Whether it may be kept open for subfolders: counted among the handles held when so. By its
  // listing's thread, once.
  bool lend() {
    if (kept_) return true;
    lent_ = reserveHandle();
    return lent_;
  }
  // Kept open by a run's folder table, which counts it among its own, not among the walk's. By
  // its listing's thread.
  void keptByTable() {
    if (lent_) --openHandles;
    lent_ = false;
    kept_ = true;
  }

 private:
  const int fd_;
  bool lent_ = false;
  bool kept_ = false;
};

#ifdef __linux__
// A folder's entries straight from the system, in batches as readdir takes them, without the
// descriptor checks fdopendir makes.
class EntryReader {
 public:
  explicit EntryReader(int fd) : fd_(fd) {}
  // The next entry's name and type (DT_*); false at the end (errno 0) or on a failure (errno).
  bool next(const char** name, unsigned char* type) {
    if (at_ >= filled_) {
      const ssize_t got = ::getdents64(fd_, buffer_.get(), kBufferSize);
      if (got <= 0) {
        if (got == 0) errno = 0;
        return false;
      }
      filled_ = static_cast<std::size_t>(got);
      at_ = 0;
    }
    const auto* found = reinterpret_cast<const struct dirent64*>(buffer_.get() + at_);
    at_ += found->d_reclen;
    *name = found->d_name;
    *type = found->d_type;
    return true;
  }
  static bool ready() { return true; }

 private:
  // As large as readdir's own.
  static constexpr std::size_t kBufferSize = 32768;
  const int fd_;
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
};
#else
// A folder's entries through readdir, on a descriptor of its own so that the folder's stays open
// for its subfolders.
class EntryReader {
 public:
  explicit EntryReader(int fd) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own >= 0 && (dir_ = ::fdopendir(own)) == nullptr) ::close(own);
  }
  ~EntryReader() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;
  bool next(const char** name, unsigned char* type) {
    errno = 0;
    const dirent* found = ::readdir(dir_);
    if (found == nullptr) return false;
    *name = found->d_name;
    *type = found->d_type;
    return true;
  }
  bool ready() const { return dir_ != nullptr; }

 private:
  DIR* dir_ = nullptr;
};
#endif

class PosixListing final : public FolderListing {
 public:
  PosixListing(std::shared_ptr<PosixFolderHandle> folder, FileIdentity identity, std::string path)
      : FolderListing(identity),
        folder_(std::move(folder)),
        entries_(folder_->fd()),
        path_(std::move(path)) {}

  bool ready() const { return entries_.ready(); }

  std::shared_ptr<const FolderHandle> handle() override {
    if (!askedForHandle_) {
      askedForHandle_ = true;
      lent_ = folder_->lend();
    }
    return lent_ ? folder_ : nullptr;
  }

  void keepFolderIn(ListedFolders* folders) override {
    auto* table = dynamic_cast<FolderTable*>(folders);
    if (table != nullptr && table->adopt(path_, folder_->fd(), folder_)) folder_->keptByTable();
  }

  bool next(FolderEntry* entry) override {
    const char* name = nullptr;
    unsigned char type = DT_UNKNOWN;
    for (;;) {
      if (!entries_.next(&name, &type)) {
        if (errno != 0) end(posixError(errno));
        return false;
      }
      if (describe(name, type, entry)) return true;
    }
  }

 private:
  // Fills `entry` for `name`, of the type the listing gave; false when the walker may not see it
  // (a link to a non-folder, a dangling link, a FIFO, socket or device).
  bool describe(const char* name, unsigned char type, FolderEntry* entry) {
    // "." and ".." are never walked: named as folders without asking the system about them.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      *entry = FolderEntry{};
      entry->attributes = kAttrDirectory;
      entry->name = name[1] == '\0' ? u"." : u"..";
      return true;
    }
    // Where the file system gives the type, what the walk passes over costs no stat, and a link
    // only the one that follows it.
    switch (type) {
      case DT_FIFO:
      case DT_CHR:
      case DT_BLK:
      case DT_SOCK:
        return false;
      default:
        break;
    }
    const int dirFd = folder_->fd();
    struct stat st;
    bool link = type == DT_LNK;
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
    entry->changeTime = entry->creationTime;
    if (S_ISREG(st.st_mode)) entry->size = static_cast<std::uint64_t>(st.st_size);
    entry->name = utf8ToUtf16(name);
    entry->id = identityOf(st);
    return true;
  }

  const std::shared_ptr<PosixFolderHandle> folder_;
  EntryReader entries_;
  // As listed, with its trailing "/": the folder part of its files' paths.
  const std::string path_;
  bool askedForHandle_ = false;
  bool lent_ = false;
};

// The listing of the folder `path` open as `fd`, which it takes over.
Status listingOf(int fd, std::string path, std::unique_ptr<FolderListing>* listing) {
  struct stat st;
  FileIdentity identity;
  if (::fstat(fd, &st) == 0) identity = identityOf(st);
  auto opened = std::make_unique<PosixListing>(std::make_shared<PosixFolderHandle>(fd), identity,
                                               std::move(path));
  if (!opened->ready()) return posixError(errno);
  *listing = std::move(opened);
  return Status::success();
}

// As opendir opens a folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

Status listFolder(const std::string& folder, std::unique_ptr<FolderListing>* listing) {
  const int fd = ::open(folder.c_str(), kFolderFlags);
  if (fd < 0) return posixError(errno);
  return listingOf(fd, folder, listing);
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
    // A folder that is not a link must not have become one.
    const int fd = ::openat(held->fd(), name.c_str(), kFolderFlags | (link ? 0 : O_NOFOLLOW));
    if (fd >= 0) return listingOf(fd, path, listing);
  }
  return listFolder(path, listing);
}

}  // namespace twinnow::posix
