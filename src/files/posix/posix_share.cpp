#include "files/posix/posix_share.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <linux/fs.h>
#endif

#include "files/posix/posix_error.h"
#include "files/posix/posix_status.h"
#include "util/utf8.h"

namespace twinnow::posix {

namespace {

bool sameState(const FileStatus& now, const FileStatus& verified) {
  return now.regular && now.id == verified.id && now.size == verified.size &&
         now.lastWrite == verified.lastWrite;
}

Status statusOfDescriptor(int fd, FileStatus* status) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return posixError(errno);
  fileStatusOf(st, status);
  return Status::success();
}

// The errors of a file system that has no such operation, as opposed to one that refused it.
bool notSupported(int error) {
  return error == EOPNOTSUPP || error == ENOTTY || error == EINVAL || error == ENOSYS;
}

#ifdef __linux__

// What one deduplication pass over the whole range came to.
enum class Dedupe { kDone, kDiffers, kCannot };

// Asks the kernel to share [0, size) of `kept` with `held`, range by range: it locks both,
// compares their bytes and shares only what is equal. `*error` says why it could not.
Dedupe dedupe(int kept, int held, std::uint64_t size, int* error) {
  // File systems cap one request (16 MiB on btrfs); a shorter answer just goes on from there.
  constexpr std::uint64_t kRange = std::uint64_t{16} << 20;
  alignas(file_dedupe_range) unsigned char
      buffer[sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info)];
  auto* request = reinterpret_cast<file_dedupe_range*>(buffer);
  std::uint64_t offset = 0;
  while (offset < size) {
    std::memset(buffer, 0, sizeof buffer);
    request->src_offset = offset;
    request->src_length = std::min(kRange, size - offset);
    request->dest_count = 1;
    request->info[0].dest_fd = held;
    request->info[0].dest_offset = offset;
    if (::ioctl(kept, FIDEDUPERANGE, request) != 0) {
      *error = errno;
      return Dedupe::kCannot;
    }
    const file_dedupe_range_info& answer = request->info[0];
    if (answer.status == FILE_DEDUPE_RANGE_DIFFERS) return Dedupe::kDiffers;
    if (answer.status < 0) {
      *error = -answer.status;
      return Dedupe::kCannot;
    }
    if (answer.bytes_deduped == 0) {
      *error = EOPNOTSUPP;  // a file system that accepts the call but never shares
      return Dedupe::kCannot;
    }
    offset += answer.bytes_deduped;
  }
  return Dedupe::kDone;
}

// Clones `kept` over the held file `name`, opened for writing only for this, and puts its
// modification time back. Only after the caller's full comparison: the clone writes whatever
// `kept` holds, and the held file, out of every other program's reach by name, only loses a write
// made through a descriptor opened before it was held.
Status cloneOver(int kept, int folder, const std::string& name, const FileStatus& before) {
  const int held =
      ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (held < 0) return posixError(errno);
  struct stat st;
  Status status = Status::success();
  if (::fstat(held, &st) != 0) {
    status = posixError(errno);
  } else {
    FileStatus now;
    fileStatusOf(st, &now);
    if (!sameState(now, before)) status = Status::failure(kErrorFileInvalid);
  }
  if (status.ok() && ::ioctl(held, FICLONE, kept) != 0) {
    const int error = errno;
    status = error == EXDEV        ? posixError(EXDEV)
             : notSupported(error) ? Status::failure(kErrorNotSupported, error)
                                   : posixError(error);
  }
  if (status.ok()) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(held, times);
  }
  ::close(held);
  return status;
}

#endif  // __linux__

}  // namespace

int openVerifiedKept(const std::u16string& keptPath, const FileStatus& kept, Status* status) {
  const int fd =
      ::open(utf16ToUtf8(keptPath).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *status = errno == ENOENT ? Status::failure(kErrorFileInvalid, errno) : posixError(errno);
    return -1;
  }
  FileStatus now;
  *status = statusOfDescriptor(fd, &now);
  if (status->ok() && !sameState(now, kept)) *status = Status::failure(kErrorFileInvalid);
  if (status->ok()) return fd;
  ::close(fd);
  return -1;
}

Status linkOpenFile(int kept, const FileStatus& verified, int folder, const std::string& name) {
#ifdef __linux__
  // The name takes the kept copy's owner and permissions: those the caller compared.
  FileStatus before;
  if (!statusOfDescriptor(kept, &before).ok() || before.ownership != verified.ownership) {
    return Status::failure(kErrorFileInvalid);
  }
  // AT_EMPTY_PATH links the descriptor itself but takes CAP_DAC_READ_SEARCH (ENOENT without);
  // its /proc name, followed, does the same for anyone. Either never replaces a name (EEXIST),
  // and neither brings back a file deleted meanwhile (ENOENT).
  if (::linkat(kept, "", folder, name.c_str(), AT_EMPTY_PATH) != 0) {
    if (errno != ENOENT) return posixError(errno);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", kept);
    if (::linkat(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno != ENOENT) return posixError(errno);
      const bool noProc = ::access("/proc/self/fd", X_OK) != 0;
      return Status::failure(noProc ? kErrorNotSupported : kErrorFileInvalid, ENOENT);
    }
  }
  // The name is ours now unless something replaced it within that instant; and the kept copy
  // must not have changed since it was verified, or the duplicate held would be its last old copy.
  struct stat st;
  FileStatus atName;
  FileStatus now;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return posixError(errno);
  fileStatusOf(st, &atName);
  if (!statusOfDescriptor(kept, &now).ok() || atName.id != now.id || !sameState(now, verified) ||
      now.ownership != verified.ownership) {
    return Status::failure(kErrorFileInvalid);
  }
  return Status::success();
#else
  // Elsewhere there is no link of an open file, and a link by path could catch another file.
  (void)kept;
  (void)verified;
  (void)folder;
  (void)name;
  return Status::failure(kErrorNotSupported);
#endif
}

Status symlinkToOpenFile(int kept, const FileStatus& verified, int folder, const std::string& name,
                         const std::string& text) {
  FileStatus before;
  if (!statusOfDescriptor(kept, &before).ok() || !sameState(before, verified) ||
      before.ownership != verified.ownership) {
    return Status::failure(kErrorFileInvalid);
  }
  if (::symlinkat(text.c_str(), folder, name.c_str()) != 0) {
    return errno == EPERM || errno == ENOSYS ? Status::failure(kErrorNotSupported, errno)
                                             : posixError(errno);
  }
  // Followed, the name must lead to the file compared, which must not have changed since.
  struct stat st;
  FileStatus atName;
  FileStatus now;
  if (::fstatat(folder, name.c_str(), &st, 0) != 0) return Status::failure(kErrorFileInvalid);
  fileStatusOf(st, &atName);
  if (!statusOfDescriptor(kept, &now).ok() || atName.id != now.id || !sameState(now, verified) ||
      now.ownership != verified.ownership) {
    return Status::failure(kErrorFileInvalid);
  }
  return Status::success();
}

Status shareBlocks(int kept, int folder, const std::string& name) {
  // Read-only is enough for deduplicating a file this user may write or owns.
  const int held =
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (held < 0) return posixError(errno);
  const Status status = shareBlocksOf(kept, held, folder, name);
  ::close(held);
  return status;
}

Status shareBlocksOf(int kept, int held, int folder, const std::string& name) {
#ifdef __linux__
  FileStatus before;
  Status status = statusOfDescriptor(held, &before);
  if (status.ok() && !before.regular) status = posixError(EACCES);
  if (!status.ok() || before.size == 0) return status;
  int error = 0;
  switch (dedupe(kept, held, before.size, &error)) {
    case Dedupe::kDone:
      return Status::success();
    case Dedupe::kDiffers:
      return Status::failure(kErrorFileInvalid);
    case Dedupe::kCannot:
      break;
  }
  if (error == EXDEV) return posixError(EXDEV);
  if (!notSupported(error)) return posixError(error);
  return cloneOver(kept, folder, name, before);
#else
  (void)kept;
  (void)held;
  (void)folder;
  (void)name;
  return Status::failure(kErrorNotSupported);
#endif
}

}  // namespace twinnow::posix
