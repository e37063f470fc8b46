#include "files/posix/posix_status.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/posix/posix_error.h"
#include "files/posix/posix_listing.h"

namespace twinnow::posix {

Status fileStatus(const std::string& path, FileStatus* status) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return posixError(errno);
  status->attributes = attributesOf(st);
  status->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  status->lastWrite = fileTimeOf(st.st_mtim);
  status->id = identityOf(st);
  return Status::success();
}

}  // namespace twinnow::posix
