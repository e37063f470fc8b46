#ifndef TWINNOW_FILES_POSIX_POSIX_STATUS_H_
#define TWINNOW_FILES_POSIX_POSIX_STATUS_H_

#include <sys/stat.h>

#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// stat of `path` (UTF-8 bytes), links followed, in the shape of the seam's FileStatus.
Status fileStatus(const std::string& path, FileStatus* status);
// The same for a stat record already taken (fstat, fstatat).
void fileStatusOf(const struct stat& st, FileStatus* status);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_STATUS_H_
