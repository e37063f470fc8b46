/*
 * Feeds a text file's non-empty lines to a callback. A missing file is noticed before the slot is
 * closed, which leaves the slot as it was.
 */
#include "frontend/folder_list_file.h"

namespace twinnow {

bool readFolderList(FileSystem& fs, TextFileSlot& slot, const std::u16string& path,
                    const std::function<void(const std::u16string& line)>& addLine) {
  if (!fs.fileExists(path)) return false;
  slot.close();
  if (!slot.openRead(path)) return false;
  std::u16string line;
  while (slot.readLine(line)) {
    if (!line.empty()) addLine(line);
  }
  slot.close();
  return true;
}

}  // namespace twinnow
