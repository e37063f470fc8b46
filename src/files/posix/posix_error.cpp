#include "files/posix/posix_error.h"

#include <cerrno>

#include "files/win32_codes.h"

namespace twinnow::posix {

Status posixError(int error) {
  switch (error) {
    case ENOENT:
      return Status::failure(kErrorFileNotFound);
    case ENOTDIR:
    case ELOOP:
      return Status::failure(kErrorPathNotFound);
    case ENAMETOOLONG:
      return Status::failure(kErrorFilenameExcedRange);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return Status::failure(kErrorAccessDenied);
    case ENOMEM:
      return Status::failure(kErrorNotEnoughMemory);
    case EEXIST:
    case ENOTEMPTY:
      return Status::failure(kErrorFileExists);
    case EINVAL:
      return Status::failure(kErrorInvalidParameter);
    case ENOSPC:
    case EDQUOT:
      return Status::failure(kErrorDiskFull);
    default:
      return Status::failure(kErrorGenFailure);
  }
}

}  // namespace twinnow::posix
