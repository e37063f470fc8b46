#ifndef TWINNOW_FILES_WALKER_H_
#define TWINNOW_FILES_WALKER_H_

#include <functional>
#include <string>

#include "files/file_system.h"
#include "files/find_entry.h"

namespace twinnow {

using CollectFn = std::function<void(const tFindEntry&)>;

// Lists the tree under `sRoot` without recursion and calls `collect` for every folder and for
// every file whose lower-cased name matches `sPattern`. All entries of a folder come before its
// subfolders; subfolders in reverse order of discovery. Within one walk a folder already listed
// (same identity) is not listed again, so links back to an ancestor end.
void walkFolder(FileSystem& fs, const std::u16string& sRoot, const std::u16string& sPattern,
                const CollectFn& collect);

// Copies attributes, time stamps and size (swapping the halves) from find data.
void fillFindEntry(const FindData& data, tFindEntry& entry);

}  // namespace twinnow

#endif  // TWINNOW_FILES_WALKER_H_
