#ifndef TWINNOW_FILES_POSIX_POSIX_ERROR_H_
#define TWINNOW_FILES_POSIX_POSIX_ERROR_H_

#include "util/status.h"

namespace twinnow::posix {

// The failure for an errno value, with the Win32 code the callers test: 2 not found, 3 path not
// found, 5 access denied, 206 name too long; others as near as they come.
Status posixError(int error);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_ERROR_H_
