/*
 * Gives each test a folder of its own on the real file system, plus helpers that fill it and read
 * files back. The constructor claims the folder, writeFile() and makeDir() resolve their paths
 * against it, and the destructor deletes the tree, so returned paths are of use only while the
 * TempDir lives.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace twinnow::testing {

TempDir::TempDir() {
  // Shared by all objects in the process, so their names differ even if the random part repeats.
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("twinnow-test-" + std::to_string(rd()) + "-" +
                             std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    // False also when the folder already exists, so true means this object made it and may delete
    // it later.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back write and search rights first, so that folders a test locked can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from ec, which ends the walk: one folder that cannot be changed must not stop the
    // rest.
    std::error_code ignored;
    // is_directory() follows links, so without the second test the rights of a folder outside the
    // tree could change.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::writeFile(const std::string& relative,
                                         std::string_view content) const {
  // Reads `relative` as UTF-8 whatever the system's narrow encoding is.
  const auto full = path_ / std::filesystem::u8path(relative);
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return full;
}

std::filesystem::path TempDir::makeDir(const std::string& relative) const {
  const auto full = path_ / std::filesystem::u8path(relative);
  std::filesystem::create_directories(full);
  return full;
}

void writePairsOfOneSize(const TempDir& dir, const std::string& folder, int pairs) {
  for (int i = 0; i < pairs; ++i) {
    // Six digits for every i below 900000: pair 0 holds "100000" and pair 12 "100012", equal in
    // size but not in content.
    const std::string content = std::to_string(100000 + i);
    dir.writeFile(folder + "/" + std::to_string(i) + "k", content);
    dir.writeFile(folder + "/" + std::to_string(i) + "d", content);
  }
}

std::string fileContent(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string streamContent(std::FILE* file) {
  // Moves the caller's file position, which ends up at the end of the file.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace twinnow::testing
