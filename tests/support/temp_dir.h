#ifndef TWINNOW_TESTS_SUPPORT_TEMP_DIR_H_
#define TWINNOW_TESTS_SUPPORT_TEMP_DIR_H_

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace twinnow::testing {

// A fresh folder below the system's temporary folder, removed with everything in it when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Creates `relative` (and its parent folders) holding `content`; returns its full path.
  std::filesystem::path writeFile(const std::string& relative, std::string_view content) const;
  // Creates the folder `relative` and its parents; returns its full path.
  std::filesystem::path makeDir(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// Writes `pairs` pairs of copies into `folder` of `dir` ("<i>k" and "<i>d"), every pair of one
// size but its own content: one size group that lists `pairs` sets, two lines each.
void writePairsOfOneSize(const TempDir& dir, const std::string& folder, int pairs);

// Everything in `file`, read from its start.
std::string streamContent(std::FILE* file);

// The whole content of the file at `path`; empty when it cannot be read.
std::string fileContent(const std::filesystem::path& path);

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_TEMP_DIR_H_
