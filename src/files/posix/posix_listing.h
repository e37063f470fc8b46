#ifndef TWINNOW_FILES_POSIX_POSIX_LISTING_H_
#define TWINNOW_FILES_POSIX_POSIX_LISTING_H_

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// Attribute bits for a stat record: 0x10 folder, 0x01 when the owner cannot write, else 0x80.
std::uint32_t attributesOf(const struct stat& st);
// 100-nanosecond intervals since 1601-01-01 UTC; 0 for times before it.
std::uint64_t fileTimeOf(const struct timespec& ts);
FileIdentity identityOf(const struct stat& st);

// The listing of `folder` (UTF-8 bytes): ".", "..", folders (a symbolic link to one with the
// link bit 0x400) and regular files; everything else is passed over.
Status listFolder(const std::string& folder, std::unique_ptr<FolderListing>* listing);
// The listing of `folder` as listFolder gives it, opened by its own name (its last `nameLength`
// units before the trailing "/") below `parent`, a handle of this backend's listings, where
// that works; else, or without such a parent, by the whole path.
Status listSubfolder(const FolderHandle* parent, const std::u16string& folder,
                     std::size_t nameLength, bool link, std::unique_ptr<FolderListing>* listing);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_LISTING_H_
