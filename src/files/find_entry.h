#ifndef TWINNOW_FILES_FIND_ENTRY_H_
#define TWINNOW_FILES_FIND_ENTRY_H_

#include <cstdint>
#include <string>

#include "files/platform.h"

namespace twinnow {

// What the walker hands to its callback for each entry.
struct WalkEntry {
  std::uint32_t attributes = 0;
  // FILETIME units, as FolderEntry's.
  std::uint64_t creationTime = 0;
  std::uint64_t lastAccessTime = 0;
  std::uint64_t lastWrite = 0;
  // 0 where the listing gives none.
  std::uint64_t changeTime = 0;
  std::uint64_t size = 0;
  // The folder being listed, as taken from the stack; ends in a separator.
  std::u16string folder;
  std::u16string name;
  // Identity of the folder being listed and of the entry (unknown where the platform has none).
  FileIdentity folderId;
  FileIdentity id;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_FIND_ENTRY_H_
