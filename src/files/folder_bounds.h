#ifndef TWINNOW_FILES_FOLDER_BOUNDS_H_
#define TWINNOW_FILES_FOLDER_BOUNDS_H_

#include <string>
#include <vector>

#include "files/file_system.h"

namespace twinnow {

// The folders a walk may enter through a link or junction: the listed root folders, each known
// by its final path, so that a link is judged by where it really leads however it is spelt
// (through other links, "..", another letter case on Windows).
class FolderBounds {
 public:
  explicit FolderBounds(FileSystem& fs) : fs_(fs) {}

  // A root that cannot be resolved (it does not exist) adds nothing. Roots are resolved when
  // the first link is judged, so a walk without links asks nothing more of the platform.
  void addRoot(const std::u16string& root) { pending_.push_back(root); }
  // True when the folder `path` (plain or long-path form) is one of the roots or lies inside
  // one, after resolving every link on its way. False when that cannot be known.
  bool contains(const std::u16string& path) const;

 private:
  // A final path as compared: ending in a separator, lower-cased where names are case-blind.
  std::u16string key(const std::u16string& finalPath) const;

  FileSystem& fs_;
  std::vector<std::u16string> pending_;
  mutable std::vector<std::u16string> roots_;
  mutable bool resolved_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_FOLDER_BOUNDS_H_
