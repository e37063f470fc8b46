/*
 * Closes owned descriptors and lists open folders, leaving a failed listing's errno for the
 * caller.
 */
#include "files/posix/posix_descriptor.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

namespace twinnow::posix {

OwnedDescriptor::~OwnedDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool namesIn(int folder, std::vector<std::string>* names) {
  // closedir also closes the stream's descriptor, so the stream gets a copy.
  const int copy = ::dup(folder);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int error = errno;
    ::close(copy);
    errno = error;
    return false;
  }
  // readdir returns null at the end and on failure alike; only errno, zeroed before each call,
  // tells which.
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  errno = error;
  return error == 0;
}

}  // namespace twinnow::posix
