#include "files/folder_bounds.h"

#include "util/lower_case.h"

namespace twinnow {

std::u16string FolderBounds::key(const std::u16string& finalPath) const {
  const std::u16string folder = fs_.rules().addSeparator(finalPath);
  return fs_.rules().caseBlindNames() ? lowerCase(folder) : folder;
}

bool FolderBounds::contains(const std::u16string& path) const {
  if (!resolved_) {
    resolved_ = true;
    for (const std::u16string& root : pending_) {
      const StatusOr<std::u16string> real = fs_.finalPath(root);
      if (real.ok() && !real->empty()) roots_.push_back(key(*real));
    }
  }
  const StatusOr<std::u16string> real = fs_.finalPath(path);
  if (!real.ok() || real->empty()) return false;
  // Both keys end in a separator, so "/a/bc" is not taken to lie inside "/a/b".
  const std::u16string folder = key(*real);
  for (const std::u16string& root : roots_) {
    if (folder.starts_with(root)) return true;
  }
  return false;
}

}  // namespace twinnow
