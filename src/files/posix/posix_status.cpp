#include "files/posix/posix_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/posix/posix_find.h"
#include "files/posix/posix_objects.h"

namespace twinnow::posix {

bool fileStatus(const std::string& path, FileStatus& status) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    setLastErrorFromErrno(errno);
    return false;
  }
  status.attributes = attributesOf(st);
  status.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  status.lastWrite = fileTimeOf(st.st_mtim);
  status.id = identityOf(st);
  setLastError(kErrorSuccess);
  return true;
}

bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags) {
  struct stat st;
  if ((flags & kMoveReplaceExisting) == 0 && ::lstat(to.c_str(), &st) == 0) {
    setLastError(kErrorFileExists);
    return false;
  }
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    setLastErrorFromErrno(errno);
    return false;
  }
  setLastError(kErrorSuccess);
  return true;
}

bool flushFile(int fd) {
  if (::fsync(fd) != 0 && errno != EINVAL) {
    setLastErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace twinnow::posix
