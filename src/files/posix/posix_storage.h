#ifndef TWINNOW_FILES_POSIX_POSIX_STORAGE_H_
#define TWINNOW_FILES_POSIX_POSIX_STORAGE_H_

#include <string>

#include "util/status.h"

namespace twinnow::posix {

// The rotational flag of the block device `deviceMajor`:`deviceMinor` as `blockDevices`
// (/sys/dev/block) lists it; a partition has none of its own and answers with its disk's.
// kErrorNotSupported when neither says, and for a virtual machine's disk (virtio) that reports
// itself rotational, as its driver leaves the flag at the kernel's default.
Status rotationalFlag(const std::string& blockDevices, unsigned deviceMajor, unsigned deviceMinor,
                      bool* rotational);

// The rotational flag of the device `path` (UTF-8 bytes, links followed) lies on.
Status onRotationalDisk(const std::string& path, bool* rotational);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_STORAGE_H_
