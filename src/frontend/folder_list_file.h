#ifndef TWINNOW_FRONTEND_FOLDER_LIST_FILE_H_
#define TWINNOW_FRONTEND_FOLDER_LIST_FILE_H_

#include <functional>
#include <string>

#include "files/file_system.h"
#include "util/text_file.h"

namespace twinnow {

// Reads the folder-list file at `path` through the slot (closed first) and hands every
// non-empty line, as read, to `addLine`, which runs the add rule on it. False, with nothing
// added, when no file is there (a folder does not count) or it cannot be opened; a read error
// ends the list where it happened.
bool readFolderList(FileSystem& fs, TextFileSlot& slot, const std::u16string& path,
                    const std::function<void(const std::u16string& line)>& addLine);

}  // namespace twinnow

#endif  // TWINNOW_FRONTEND_FOLDER_LIST_FILE_H_
