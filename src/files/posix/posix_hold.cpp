#include "files/posix/posix_hold.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#ifdef __linux__
#include <linux/fs.h>
#endif

#include "files/hold_name.h"
#include "files/posix/posix_error.h"
#include "files/posix/posix_files.h"
#include "files/posix/posix_open_hold.h"
#include "files/posix/posix_share.h"
#include "files/posix/posix_status.h"
#include "files/posix/posix_trash.h"
#include "util/utf8.h"

namespace twinnow::posix {

int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
  // Older kernels and some file systems know no flags.
  if (errno != EINVAL && errno != ENOSYS) return -1;
#elif defined(__APPLE__)
  return ::renameatx_np(fromFolder, from, toFolder, to, RENAME_EXCL);
#endif
  // A hard link refuses a taken name too; the old name goes once the new one stands.
  if (::linkat(fromFolder, from, toFolder, to, 0) != 0) return -1;
  ::unlinkat(fromFolder, from, 0);
  return 0;
}

namespace {

// A folder that only grows (append-only) or cannot change (immutable) lets a hold folder be
// made in it, but neither the file move out nor the hold folder go again: refuse up front.
Status checkFolderChangeable(int folder) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  int flags = 0;
  if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
      (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) {
    return posixError(EPERM);
  }
#else
  (void)folder;
#endif
  return Status::success();
}

// A name for a hold folder that is not in use in the folder yet: made and opened, or -1.
int makeHoldFolder(int folder, std::string* name, Status* status) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 64; ++attempt) {
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    *name = holdFolderName(static_cast<std::uint64_t>(::getpid()), ticks, counter.fetch_add(1));
    if (::mkdirat(folder, name->c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      *status = posixError(errno);
      return -1;
    }
    const int hold =
        ::openat(folder, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (hold < 0) {
      *status = posixError(errno);
      ::unlinkat(folder, name->c_str(), AT_REMOVEDIR);
      return -1;
    }
    return hold;
  }
  *status = posixError(EEXIST);
  return -1;
}

class PosixHeldFile final : public HeldFile {
 public:
  PosixHeldFile(int folder, int hold, std::u16string folderPath, std::string holdName,
                std::string name)
      : folder_(folder),
        hold_(hold),
        folderPath_(std::move(folderPath)),
        holdName_(std::move(holdName)),
        name_(std::move(name)) {}
  ~PosixHeldFile() override {
    if (!ended_) {
      std::u16string leftAt;
      release(&leftAt);
    }
    ::close(hold_);
    ::close(folder_);
  }

  Status status(FileStatus* status) override {
    struct stat st;
    if (::fstatat(hold_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return posixError(errno);
    fileStatusOf(st, status);
    return Status::success();
  }

  Status openForReading(std::unique_ptr<ReadableFile>* file) override {
    // Non-blocking: whatever was held, a pipe never holds the wipe.
    const int fd =
        ::openat(hold_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return posixError(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return posixError(EACCES);
    }
    *file = readableFileOf(fd);
    return Status::success();
  }

  Status remove() override {
    if (ended_) return posixError(ENOENT);
    if (::unlinkat(hold_, name_.c_str(), 0) != 0) return posixError(errno);
    ended_ = true;
    ::unlinkat(folder_, holdName_.c_str(), AT_REMOVEDIR);
    return Status::success();
  }

  // The link takes the name the file was held from, in its folder; the held file then goes.
  Status replaceByLink(const std::u16string& keptPath, const FileStatus& kept) override {
    if (ended_) return posixError(ENOENT);
    Status status;
    const int fd = openVerifiedKept(keptPath, kept, &status);
    if (fd < 0) return status;
    status = linkOpenFile(fd, kept, folder_, name_);
    ::close(fd);
    return status.ok() ? remove() : status;
  }

  // The link, as a hard link does, takes the name the file was held from; the held file then
  // goes.
  Status replaceBySymlink(const std::u16string& linkText, const std::u16string& keptPath,
                          const FileStatus& kept) override {
    if (ended_) return posixError(ENOENT);
    Status status;
    const int fd = openVerifiedKept(keptPath, kept, &status);
    if (fd < 0) return status;
    status = symlinkToOpenFile(fd, kept, folder_, name_, utf16ToUtf8(linkText));
    ::close(fd);
    return status.ok() ? remove() : status;
  }

  // Shared while it is held, so that only what the checks saw is ever cloned over.
  Status shareBlocks(const std::u16string& keptPath, const FileStatus& kept) override {
    if (ended_) return posixError(ENOENT);
    Status status;
    const int fd = openVerifiedKept(keptPath, kept, &status);
    if (fd < 0) return status;
    status = posix::shareBlocks(fd, hold_, name_);
    ::close(fd);
    return status;
  }

  Status release(std::u16string* leftAt) override {
    leftAt->clear();
    if (ended_) return Status::success();
    ended_ = true;
    if (renameNoReplace(hold_, name_.c_str(), folder_, name_.c_str()) == 0) {
      ::unlinkat(folder_, holdName_.c_str(), AT_REMOVEDIR);
      return Status::success();
    }
    const Status failed = posixError(errno);
    *leftAt = folderPath_ + utf8ToUtf16(holdName_) + u"/" + utf8ToUtf16(name_);
    return failed;
  }

  Status trash(std::u16string* trashedAt) override {
    trashedAt->clear();
    if (ended_) return posixError(ENOENT);
    const Status status = trashHeldFile(folder_, hold_, name_, utf16ToUtf8(folderPath_), trashedAt);
    if (!status.ok()) return status;
    ended_ = true;
    ::unlinkat(folder_, holdName_.c_str(), AT_REMOVEDIR);
    return Status::success();
  }

 private:
  const int folder_;
  const int hold_;
  const std::u16string folderPath_;  // ending in "/"
  const std::string holdName_;
  const std::string name_;
  bool ended_ = false;
};

}  // namespace

Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) {
  const std::size_t cut = path.rfind(u'/');
  if (cut == std::u16string::npos || cut + 1 == path.size()) return posixError(EINVAL);
  const std::u16string folderPath = path.substr(0, cut + 1);
  const std::string name = utf16ToUtf8(path.substr(cut + 1));
  if (name == "." || name == "..") return posixError(EINVAL);

  // The folder is opened once; everything after names the file relative to it, so a folder
  // swapped in on the way afterwards is never reached.
  const int folder = ::open(utf16ToUtf8(folderPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return posixError(errno);
  struct stat st;
  Status status = Status::success();
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    status = posixError(errno);
  } else if (S_ISDIR(st.st_mode)) {
    status = posixError(EISDIR);
  } else {
    status = checkFolderChangeable(folder);
  }
  std::string holdName;
  const int hold = status.ok() ? makeHoldFolder(folder, &holdName, &status) : -1;
  // On a full disk the file is held where it is instead, open (see holdOpenFile).
  if (hold < 0 && !status.ok() && noRoomForHold(status.systemCode())) {
    return holdOpenFile(folder, name, status, held);
  }
  if (hold < 0) {
    ::close(folder);
    return status;
  }
  if (renameNoReplace(folder, name.c_str(), hold, name.c_str()) != 0) {
    status = posixError(errno);
    ::close(hold);
    ::unlinkat(folder, holdName.c_str(), AT_REMOVEDIR);
    if (noRoomForHold(status.systemCode())) return holdOpenFile(folder, name, status, held);
    ::close(folder);
    return status;
  }
  *held = std::make_unique<PosixHeldFile>(folder, hold, folderPath, holdName, name);
  return Status::success();
}

}  // namespace twinnow::posix
