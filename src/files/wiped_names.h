#ifndef TWINNOW_FILES_WIPED_NAMES_H_
#define TWINNOW_FILES_WIPED_NAMES_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/file_system.h"
#include "files/wipe.h"

namespace twinnow {

// The zero-byte files one wipe has acted on. Such a file below two listed folders, or reached
// again through a link to a folder, is listed once for each way; the second line then names a
// file already done, not one that changed since the run.
class WipedNames {
 public:
  explicit WipedNames(FileSystem& fs) : fs_(fs) {}

  void add(const ListedFile& file);
  // True when `file` is the very directory entry of a file added: the same path, or the same
  // file under the same name in the same folder (asked of the system only for the same file).
  // Another hard link of that file is another entry.
  bool has(const ListedFile& file) const;

 private:
  FileSystem& fs_;
  // Paths by file identity; where the platform gives none, under the empty identity.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::u16string>> paths_;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_WIPED_NAMES_H_
