#ifndef TWINNOW_FILES_POSIX_POSIX_STORAGE_H_
#define TWINNOW_FILES_POSIX_POSIX_STORAGE_H_

#include <cstdint>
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

// statfs's f_fsid of the file system `path` lies on, both halves in one number;
// kErrorNotSupported when the file system gives 0.
Status volumeIdentity(const std::string& path, std::uint64_t* identity);

// $XDG_CACHE_HOME when it is absolute, else $HOME/.cache (UTF-8 bytes); kErrorEnvVarNotFound
// when neither is set.
Status userCacheFolder(std::string* folder);

// mkdir with the owner's permissions only; an existing folder is a success.
Status createFolder(const std::string& path);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_STORAGE_H_
