#ifndef TWINNOW_UI_WIPE_H_
#define TWINNOW_UI_WIPE_H_

#include <string>

#include "files/file_system.h"

namespace twinnow {

// Clears the file's attributes (so a read-only file can go), then deletes it. Neither result
// is looked at: a file that cannot be deleted simply stays.
void wipeFile(FileSystem& fs, const std::u16string& sFile);

}  // namespace twinnow

#endif  // TWINNOW_UI_WIPE_H_
