#ifndef TWINNOW_TESTS_SUPPORT_DEEP_FOLDERS_H_
#define TWINNOW_TESTS_SUPPORT_DEEP_FOLDERS_H_

// Folder chains whose full path is longer than the system can open (POSIX only). They are made
// and removed relative to open folders, as no call can name their deepest parts by path.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace twinnow::testing {

// Removes everything below the open folder `dir`, which stays open.
inline void removeBelow(int dir) {
  const int listing = ::dup(dir);
  DIR* stream = ::fdopendir(listing);
  if (stream == nullptr) return;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int child = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (child >= 0) {
      removeBelow(child);
      ::close(child);
      ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(dir, name.c_str(), 0);
    }
  }
  ::closedir(stream);
}

// A chain of folders under `top` (created), with names of 200 characters, deep enough for the
// full path of its deepest folder to be at least `length` bytes; returns that path. Each object
// removes its chain when it goes, since path-based removal cannot reach the deepest parts.
class DeepFolders {
 public:
  DeepFolders(const std::filesystem::path& top, std::size_t length) : top_(top) {
    std::filesystem::create_directories(top);
    deepest_ = top.string();
    int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string name(200, 'd');
    while (dir >= 0 && deepest_.size() < length) {
      ::mkdirat(dir, name.c_str(), 0755);
      const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(dir);
      dir = next;
      deepest_ += "/" + name;
    }
    if (dir >= 0) ::close(dir);
  }
  ~DeepFolders() {
    const int dir = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return;
    removeBelow(dir);
    ::close(dir);
  }
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;

  const std::string& deepest() const { return deepest_; }

 private:
  std::filesystem::path top_;
  std::string deepest_;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_DEEP_FOLDERS_H_
