#include "files/posix/posix_open_hold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "files/posix/posix_error.h"
#include "files/posix/posix_files.h"
#include "files/posix/posix_share.h"
#include "files/posix/posix_status.h"

namespace twinnow::posix {

bool noRoomForHold(int error) { return error == ENOSPC || error == EDQUOT || error == EMLINK; }

namespace {

bool sameObject(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file stays under its name, open. Nothing keeps others from renaming it or putting another
// file under its name, so every act by name checks first that the name still leads here.
class OpenHeldFile final : public HeldFile {
 public:
  OpenHeldFile(int folder, int file, bool readable, std::string name, Status noRoom)
      : folder_(folder),
        file_(file),
        readable_(readable),
        name_(std::move(name)),
        noRoom_(std::move(noRoom)) {}
  ~OpenHeldFile() override {
    if (file_ >= 0) ::close(file_);
    ::close(folder_);
  }

  Status status(FileStatus* status) override {
    if (file_ < 0) return posixError(ENOENT);
    struct stat st;
    if (::fstat(file_, &st) != 0) return posixError(errno);
    fileStatusOf(st, status);
    return Status::success();
  }

  Status openForReading(std::unique_ptr<ReadableFile>* file) override {
    if (file_ < 0) return posixError(ENOENT);
    struct stat st;
    if (!readable_ || ::fstat(file_, &st) != 0 || !S_ISREG(st.st_mode)) return posixError(EACCES);
    // A copy of the descriptor shares its offset, which only readers given out here move.
    const int fd = ::fcntl(file_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return posixError(errno);
    ::lseek(fd, 0, SEEK_SET);
    *file = readableFileOf(fd);
    return Status::success();
  }

  Status remove() override {
    if (file_ < 0) return posixError(ENOENT);
    const Status named = leadsHere();
    if (!named.ok()) return named;
    if (::unlinkat(folder_, name_.c_str(), 0) != 0) return posixError(errno);
    // Closed at once: the blocks are freed only once nothing holds the file open.
    ::close(file_);
    file_ = -1;
    return Status::success();
  }

  // The file never moved: there is nothing to put back.
  Status release(std::u16string* leftAt) override {
    leftAt->clear();
    return Status::success();
  }

  // These would need room where there is none: a trash entry, or a name for the link to stand
  // under until it replaces the duplicate's.
  Status trash(std::u16string* trashedAt) override {
    trashedAt->clear();
    return file_ < 0 ? posixError(ENOENT) : noRoom_;
  }
  Status replaceByLink(const std::u16string& /*keptPath*/, const FileStatus& /*kept*/) override {
    return file_ < 0 ? posixError(ENOENT) : noRoom_;
  }
  Status replaceBySymlink(const std::u16string& /*linkText*/, const std::u16string& /*keptPath*/,
                          const FileStatus& /*kept*/) override {
    return file_ < 0 ? posixError(ENOENT) : noRoom_;
  }

  Status shareBlocks(const std::u16string& keptPath, const FileStatus& kept) override {
    if (file_ < 0) return posixError(ENOENT);
    if (!readable_) return posixError(EACCES);
    Status status;
    const int fd = openVerifiedKept(keptPath, kept, &status);
    if (fd < 0) return status;
    status = shareBlocksOf(fd, file_, folder_, name_);
    ::close(fd);
    return status;
  }

 private:
  // Whether the name still leads to the open file (kErrorFileInvalid where it leads elsewhere or
  // nowhere).
  Status leadsHere() const {
    struct stat held;
    struct stat named;
    if (::fstat(file_, &held) != 0) return posixError(errno);
    if (::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT ? Status::failure(kErrorFileInvalid, errno) : posixError(errno);
    }
    return sameObject(held, named) ? Status::success() : Status::failure(kErrorFileInvalid);
  }

  const int folder_;
  int file_;             // -1 once deleted
  const bool readable_;  // opened for reading, not just as a place (O_PATH)
  const std::string name_;
  const Status noRoom_;
};

}  // namespace

Status holdOpenFile(int folder, const std::string& name, const Status& noRoom,
                    std::unique_ptr<HeldFile>* held) {
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const Status failed = posixError(errno);
    ::close(folder);
    return failed;
  }
  // A regular file opens for reading, never blocking on whatever takes its place meanwhile;
  // anything else (a link, a pipe, a device), or a file this user may not read, only as a place,
  // which opens nothing, so that the checks can see and refuse it.
  constexpr int kRead = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int file = S_ISREG(st.st_mode) ? ::openat(folder, name.c_str(), kRead) : -1;
  const bool readable = file >= 0;
#ifdef O_PATH
  if (file < 0 && (!S_ISREG(st.st_mode) || errno == EACCES)) {
    file = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  }
#endif
  if (file < 0) {
    // Without a place to open it as, what is not a regular file cannot be held.
    const Status failed = S_ISREG(st.st_mode) ? posixError(errno) : noRoom;
    ::close(folder);
    return failed;
  }
  struct stat opened;
  const int error = ::fstat(file, &opened) != 0 ? errno : S_ISDIR(opened.st_mode) ? EISDIR : 0;
  if (error != 0) {
    const Status failed = posixError(error);
    ::close(file);
    ::close(folder);
    return failed;
  }
  *held = std::make_unique<OpenHeldFile>(folder, file, readable, name, noRoom);
  return Status::success();
}

}  // namespace twinnow::posix
