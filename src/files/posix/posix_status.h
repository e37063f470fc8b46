#ifndef TWINNOW_FILES_POSIX_POSIX_STATUS_H_
#define TWINNOW_FILES_POSIX_POSIX_STATUS_H_

#include <cstdint>
#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// stat of `path`, links followed, in the shape of the seam's FileStatus; false (and the last
// error set) when it cannot be found.
bool fileStatus(const std::string& path, FileStatus& status);
// rename; without kMoveReplaceExisting an existing `to` makes it fail, as MoveFileEx does.
bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags);
// fsync of an open descriptor.
bool flushFile(int fd);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_STATUS_H_
