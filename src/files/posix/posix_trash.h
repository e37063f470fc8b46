#ifndef TWINNOW_FILES_POSIX_POSIX_TRASH_H_
#define TWINNOW_FILES_POSIX_POSIX_TRASH_H_

#include <string>

#include "files/platform.h"

namespace twinnow::posix {

// Moves the file `name` of the hold folder `hold`, made inside the file's own folder `folder`,
// into the user's trash as the freedesktop.org trash specification lays it out: the home trash
// ($XDG_DATA_HOME/Trash) for a file in the same place (device and mount) as it, else the trash
// of the file's top directory (its mount point), $topdir/.Trash/$uid or $topdir/.Trash-$uid.
// `folderPath` is the absolute path (UTF-8, ending in "/") the file was held by, for the
// restore path. Fails with kErrorNotSupported, nothing changed, where no trash can take it; on
// any failure the file is still in the hold folder and nothing of it is left in a trash.
Status trashHeldFile(int folder, int hold, const std::string& name, const std::string& folderPath,
                     std::u16string* trashedAt);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_TRASH_H_
