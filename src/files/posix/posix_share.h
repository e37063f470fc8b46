#ifndef TWINNOW_FILES_POSIX_POSIX_SHARE_H_
#define TWINNOW_FILES_POSIX_POSIX_SHARE_H_

// What replaces a held duplicate by the copy that stays (see HeldFile::replaceByLink and
// HeldFile::shareBlocks): the copy that stays opened and checked, a hard link of that open
// file, and blocks shared between the two.

#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// The file `keptPath` names, opened for reading, if it is still the regular file `kept` (its
// identity, size and time); else -1 with `*status` (kErrorFileInvalid for another or a changed
// file).
int openVerifiedKept(const std::u16string& keptPath, const FileStatus& kept, Status* status);
// Makes `name` in the folder `folder` a new hard link of the open file `kept` (not of its path),
// never replacing what bears that name, and checks afterwards that the name leads to `kept` and
// that `kept` is still as `verified` says, its owner and permissions too (kErrorFileInvalid, the
// link left, when it is not; nothing changed when they differ already before the link).
Status linkOpenFile(int kept, const FileStatus& verified, int folder, const std::string& name);
// Makes `name` in the folder `folder` a new symbolic link with the text `text`, never replacing
// what bears that name, and checks afterwards that the name leads to the open file `kept` and
// that `kept` is still as `verified` says, its owner and permissions too (kErrorFileInvalid, the
// link left, when it is not; nothing made when they differ already before).
Status symlinkToOpenFile(int kept, const FileStatus& verified, int folder, const std::string& name,
                         const std::string& text);
// Makes the regular file `name` in the folder `folder` share the blocks of the open file `kept`,
// of the same size: deduplicated by the kernel, which compares the bytes itself
// (kErrorFileInvalid when they differ), or where the file system cannot deduplicate, cloned
// over the file, whose modification time is kept. kErrorNotSupported where neither works.
Status shareBlocks(int kept, int folder, const std::string& name);
// The same for the open file `held`, which `name` in `folder` named when it was opened: a clone,
// which needs the file open for writing, opens `name` again and writes only if it still leads
// to that very file, as it was (kErrorFileInvalid otherwise).
Status shareBlocksOf(int kept, int held, int folder, const std::string& name);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_SHARE_H_
