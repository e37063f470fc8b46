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

}  // namespace

Status rotationalFlag(const std::string& blockDevices, unsigned deviceMajor, unsigned deviceMinor,
                      bool* rotational) {
  *rotational = false;
  const std::string device =
      blockDevices + "/" + std::to_string(deviceMajor) + ":" + std::to_string(deviceMinor);
  // The device entry is a link into the device tree, where a partition's folder lies inside
  // its disk's.
  for (const char* flag : {"/queue/rotational", "/../queue/rotational"}) {
    const char c = firstCharacter(device + flag);
    if (c == '0' || c == '1') {
      *rotational = c == '1';
      return Status::success();
    }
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
