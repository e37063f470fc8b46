#ifndef TWINNOW_FILES_POSIX_POSIX_FIND_H_
#define TWINNOW_FILES_POSIX_POSIX_FIND_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// Attribute bits for a stat record: 0x10 folder, 0x01 when the owner cannot write, else 0x80.
std::uint32_t attributesOf(const struct stat& st);
// 100-nanosecond intervals since 1601-01-01 UTC; 0 for times before it.
std::uint64_t fileTimeOf(const struct timespec& ts);
FileIdentity identityOf(const struct stat& st);

// Directory enumeration in the shape of FindFirstFileA: `search` is a folder followed by a name
// pattern ("*" for all). Reports ".", "..", folders (a symbolic link to one with the link bit
// 0x400, as Windows marks a junction) and regular files; passes over everything else. The name goes
// into `data.cFileNameA` as raw bytes.
Handle findFirst(const std::string& search, FindData& data);
bool findNext(Handle find, FindData& data);
bool findClose(Handle find);

// The path with every symbolic link, "." and ".." resolved; empty (and the last error set)
// when it cannot be resolved.
std::string realPath(const std::string& path);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_FIND_H_
