#ifndef TWINNOW_FILES_POSIX_POSIX_HOLD_H_
#define TWINNOW_FILES_POSIX_POSIX_HOLD_H_

#include <memory>
#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// Holds the file `path` names by moving it, by name relative to a descriptor of its folder,
// into a private folder (mode 0700) made for it in that same folder: on the same file system
// and mount, so the move is a rename, and out of reach of anything that swaps names in the
// folder. The hold folder goes again when the file is deleted or put back. Where no hold folder
// can be made for want of room, the file is held where it is, open (see holdOpenFile).
Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held);

// Platform::recoverHold: a hold folder whose process is gone gives its file back.
Status recoverHold(const std::u16string& folderPath, const std::u16string& holdName,
                   RecoveredHold* out);

// Renames `from` (relative to the folder descriptor `fromFolder`) to `to` (relative to
// `toFolder`) without ever replacing what bears the new name: -1 with errno EEXIST then.
int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_HOLD_H_
