#ifndef TWINNOW_TESTS_SEARCH_SEARCH_FIXTURE_H_
#define TWINNOW_TESTS_SEARCH_SEARCH_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failing_platform.h"
#include "files/file_system.h"
#include "search/md5_loader.h"
#include "search/run.h"
#include "search/search.h"
#include "support/temp_dir.h"
#include "support/test_window.h"
#include "util/path_helpers.h"
#include "util/text_file.h"

namespace twinnow::testing {

// A run over real temporary trees: the POSIX backend (behind a wrapper that can make files
// unopenable), the MD5 module, the text-file slot and the test window.
class SearchFixture : public ::testing::Test {
 protected:
  SearchFixture()
      : platform(systemPlatform()), fs(platform), slot(platform), ctx(fs, window, slot, md5) {
    fs.detectPlatform();
    window.attach(ctx.state);
  }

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

  // Runs the Run command over these folder-list entries.
  void run(const std::vector<std::u16string>& entries) {
    window.setFolders(entries);
    runCommand(ctx);
  }

  // Every line's item data names the record of the very file the line shows.
  void expectItemDataNamesFiles() {
    for (const auto& l : window.output.lines()) {
      ASSERT_FALSE(l.text.empty());
      const auto& table = l.text[0] == u'0' ? ctx.state.aZeroFiles : ctx.state.aFiles;
      ASSERT_GE(l.data, 0);
      ASSERT_LT(static_cast<std::size_t>(l.data), table.size());
      EXPECT_EQ(l.text.substr(1), fromLongPath(table[l.data].sPath, fs.bIsNT()))
          << "line " << platform.toNarrow(l.text);
    }
  }

  TempDir tmp;
  FailingPlatform platform;
  FileSystem fs;
  TextFileSlot slot;
  Md5Module md5;
  TestWindow window;
  SearchContext ctx;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SEARCH_SEARCH_FIXTURE_H_
