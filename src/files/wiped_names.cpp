/*
 * Records file paths grouped by file identity and tells whether a listed file is one of them, even
 * under another spelling of its folder. Both methods build the same key, so a lookup scans only
 * paths recorded for that identity.
 */
#include "files/wiped_names.h"

#include <string_view>

namespace twinnow {

namespace {

std::pair<std::uint64_t, std::uint64_t> keyOf(const FileIdentity& id) {
  // Files of unknown identity share this key, so among them only an exact path match counts.
  if (!id.known) return {0, 0};
  return {id.volume, id.file};
}

}  // namespace

void WipedNames::add(const ListedFile& file) { paths_[keyOf(file.id)].push_back(file.path); }

bool WipedNames::has(const ListedFile& file) const {
  const auto found = paths_.find(keyOf(file.id));
  if (found == paths_.end()) return false;
  const PathRules& rules = fs_.rules();
  const std::size_t cut = rules.lastSeparator(file.path);
  if (cut == std::u16string::npos) return false;
  const std::u16string_view name = std::u16string_view(file.path).substr(cut + 1);
  FileStatus folder;
  // Read at most once, for the first candidate with the same name.
  bool folderKnown = false;
  for (const std::u16string& path : found->second) {
    if (path == file.path) return true;
    const std::size_t at = rules.lastSeparator(path);
    if (!file.id.known || at == std::u16string::npos ||
        std::u16string_view(path).substr(at + 1) != name) {
      continue;
    }
    // One file under one name: the two folders must be one too, else they are two hard links.
    if (!folderKnown && !fs_.platform().fileStatus(file.path.substr(0, cut + 1), &folder).ok()) {
      return false;
    }
    folderKnown = true;
    FileStatus other;
    // Keeping the separator makes "/x" ask about "/", not an empty path.
    if (fs_.platform().fileStatus(path.substr(0, at + 1), &other).ok() && folder.id.known &&
        other.id == folder.id) {
      return true;
    }
  }
  return false;
}

}  // namespace twinnow
