#ifndef TWINNOW_MODEL_FOLDER_ENTRIES_H_
#define TWINNOW_MODEL_FOLDER_ENTRIES_H_

#include <span>
#include <string>

#include "files/file_system.h"
#include "search/request.h"

namespace twinnow {

// Reads a folder list into the request, as both front ends run it: "+" entries are include
// patterns (none: "*"), "-" entries exclude patterns, both without their sign; every other
// entry is a root, normalised (trimmed) and in plain form, in list order.
void addFolderEntries(FileSystem& fs, std::span<const std::u16string> entries,
                      SearchRequest& request);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_FOLDER_ENTRIES_H_
