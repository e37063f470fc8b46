/*
 * Turns an errno value into a Status that carries both the nearest Win32 code, for callers to
 * branch on, and the errno itself, for describing the failure.
 */
#include "files/posix/posix_error.h"

#include <cerrno>

#include "files/win32_codes.h"

namespace twinnow::posix {

namespace {

std::uint32_t win32Code(int error) {
  switch (error) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kErrorPathNotFound;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kErrorAccessDenied;
    case EBUSY:
      return kErrorSharingViolation;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EEXIST:
    case ENOTEMPTY:
      return kErrorFileExists;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    case EXDEV:
      return kErrorNotSameDevice;
    case EOPNOTSUPP:
    case ENOTTY:
    case ENOSYS:
      return kErrorNotSupported;
    case EMLINK:
      return kErrorTooManyLinks;
    default:
      return kErrorGenFailure;
  }
}

}  // namespace

// Several errno values share a code, so the original goes along: EPERM and EACCES both become
// kErrorAccessDenied, yet errnoOf can still tell them apart.
Status posixError(int error) { return Status::failure(win32Code(error), error); }

}  // namespace twinnow::posix
