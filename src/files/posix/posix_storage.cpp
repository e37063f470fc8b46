#include "files/posix/posix_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <cerrno>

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

}  // namespace twinnow::posix
