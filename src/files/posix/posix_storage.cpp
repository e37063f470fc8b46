#include "files/posix/posix_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/posix/posix_error.h"
#include "files/win32_codes.h"

namespace twinnow::posix {

namespace {

// The first character of the file at `path`; 0 when it cannot be read.
char firstCharacter(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char c = 0;
  if (::read(fd, &c, 1) != 1) c = 0;
  ::close(fd);
  return c;
}

// Whether the link at `path` names a driver of a virtual machine's disk. Such a driver sets no
// rotational flag of its own, so the queue keeps the kernel's default of 1 whatever backs it:
// the flag says nothing about the disk.
bool virtualDiskDriver(const std::string& path) {
  char target[256];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return false;
  const std::string link(target, static_cast<std::size_t>(n));
  const std::string name = link.substr(link.find_last_of('/') + 1);
  return name == "virtio_blk";
}

}  // namespace

Status rotationalFlag(const std::string& blockDevices, unsigned deviceMajor, unsigned deviceMinor,
                      bool* rotational) {
  *rotational = false;
  const std::string device =
      blockDevices + "/" + std::to_string(deviceMajor) + ":" + std::to_string(deviceMinor);
  // The device entry is a link into the device tree, where a partition's folder lies inside
  // its disk's.
  for (const char* disk : {"", "/.."}) {
    const char c = firstCharacter(device + disk + "/queue/rotational");
    if (c != '0' && c != '1') continue;
    if (c == '1' && virtualDiskDriver(device + disk + "/device/driver")) break;
    *rotational = c == '1';
    return Status::success();
  }
  return Status::failure(kErrorNotSupported);
}

Status onRotationalDisk(const std::string& path, bool* rotational) {
  *rotational = false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return posixError(errno);
#ifdef __linux__
  // Memory, overlay and other device-less file systems have a device number no disk has.
  return rotationalFlag("/sys/dev/block", major(st.st_dev), minor(st.st_dev), rotational);
#else
  return Status::failure(kErrorNotSupported);
#endif
}

Status volumeIdentity(const std::string& path, std::uint64_t* identity) {
  // statvfs's f_fsid is statfs's, both halves (glibc folds them into one unsigned long).
  struct statvfs fs;
  if (::statvfs(path.c_str(), &fs) != 0) return posixError(errno);
  if (fs.f_fsid == 0) return Status::failure(kErrorNotSupported);
  *identity = static_cast<std::uint64_t>(fs.f_fsid);
  return Status::success();
}

Status userCacheFolder(std::string* folder) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') {
    *folder = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return Status::failure(kErrorEnvVarNotFound);
    *folder = std::string(home) + "/.cache";
  }
  while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  return Status::success();
}

Status createFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return Status::success();
  const int error = errno;
  struct stat st;
  if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Status::success();
  }
  return posixError(error);
}

}  // namespace twinnow::posix
