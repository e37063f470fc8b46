#ifndef TWINNOW_FILES_FIND_ENTRY_H_
#define TWINNOW_FILES_FIND_ENTRY_H_

#include <cstdint>
#include <string>

#include "files/platform.h"

namespace twinnow {

// What the walker hands to its callback for each entry. Size low half first.
struct tFindEntry {
  std::uint32_t lAttributes = 0;
  std::uint64_t ftCreation = 0;
  std::uint64_t ftLastAccess = 0;
  std::uint64_t ftLastWrite = 0;
  std::uint32_t lSizeLow = 0;
  std::uint32_t lSizeHigh = 0;
  // The folder being listed, as taken from the stack; ends in a separator.
  std::u16string sFolder;
  std::u16string sName;
  // Identity of the folder being listed and of the entry (unknown where the platform has none).
  FileIdentity folderId;
  FileIdentity entryId;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_FIND_ENTRY_H_
