#ifndef TWINNOW_TESTS_SUPPORT_TREE_FIXTURE_H_
#define TWINNOW_TESTS_SUPPORT_TREE_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "search/md5_loader.h"
#include "support/failing_platform.h"
#include "support/temp_dir.h"
#include "util/text_file.h"

namespace twinnow::testing {

// Runs over real temporary trees: the POSIX backend (behind a wrapper that can make files
// unopenable), the MD5 module and a text-file slot, with paths below the temporary folder.
class TreeFixture : public ::testing::Test {
 protected:
  TreeFixture() : platform(systemPlatform()), fs(platform), slot(platform) { fs.detectPlatform(); }

  void SetUp() override { ASSERT_TRUE(md5.load(systemPlatform())) << "MD5 module missing"; }

  // The plain path of `relative` below the temporary folder ("" for the folder itself).
  // Written with "/", given with the platform's separator.
  std::u16string at(const std::string& relative = "") {
    std::filesystem::path path = tmp.path();
    if (!relative.empty()) path /= relative;
    return platform.fromNarrow(path.make_preferred().string());
  }
  std::u16string line(char16_t marker, const std::string& relative) {
    return std::u16string(1, marker).append(at(relative));
  }
  // The log text of these lines, each ended by CR LF.
  std::string logOf(const std::vector<std::u16string>& lines) {
    std::string text;
    for (const auto& l : lines) text += platform.toNarrow(l) + "\r\n";
    return text;
  }
  void write(const std::string& relative, const std::string& content) {
    tmp.writeFile(relative, content);
  }

  TempDir tmp;
  FailingPlatform platform;
  FileSystem fs;
  TextFileSlot slot;
  Md5Module md5;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_TREE_FIXTURE_H_
