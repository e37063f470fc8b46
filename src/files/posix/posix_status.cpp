/*
 * Fills a FileStatus from a stat record, taken here by path or handed in by callers that hold a
 * descriptor.
 */
#include "files/posix/posix_status.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/posix/posix_error.h"
#include "files/posix/posix_listing.h"

namespace twinnow::posix {

Status fileStatus(const std::string& path, FileStatus* status) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return posixError(errno);
  fileStatusOf(st, status);
  return Status::success();
}

void fileStatusOf(const struct stat& st, FileStatus* status) {
  // A link shows only in a record taken without following it, so never through fileStatus.
  status->attributes = attributesOf(st) | (S_ISLNK(st.st_mode) ? kAttrReparsePoint : 0);
  status->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  status->lastWrite = fileTimeOf(st.st_mtim);
  status->id = identityOf(st);
  status->changeTime = fileTimeOf(st.st_ctim);
  status->regular = S_ISREG(st.st_mode);
  // The mask drops the file type: 0100644 gives 0644.
  status->ownership = {
      st.st_uid, st.st_gid, static_cast<std::uint32_t>(st.st_mode & 07777), {}, true};
}

}  // namespace twinnow::posix
