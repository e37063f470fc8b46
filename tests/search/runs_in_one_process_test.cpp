// Runs one after another in one process on the system's own platform (as the window makes
// them), which reads listed files by name in the run's folder descriptors: nothing a run opened
// is left open after it, and a folder replaced between runs is read as it is now.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "files/file_system.h"
#include "search/engine.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// The process's descriptors of anything at or below `root`.
std::vector<std::string> openBelow(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(root)) found.push_back(target);
  }
  return found;
}

TEST(RunsInOneProcessTest, AFolderReplacedBetweenRunsIsReadAsItIsNow) {
  Md5Module md5;
  ASSERT_TRUE(md5.load(systemPlatform())) << "MD5 module missing";
  FileSystem fs(systemPlatform());
  fs.detectPlatform();
  SearchEngine engine(fs, md5);
  TempDir dir;
  const std::string root = dir.path().string();
  // Every file of one size, so that each is read.
  struct Round {
    std::vector<std::pair<const char*, const char*>> files;
    std::vector<std::string> lines;
  };
  const Round rounds[] = {
      {{{"a/1", "same"}, {"a/2", "same"}, {"b/3", "diff"}}, {">/a/1", " /a/2"}},
      // "a" removed and made again, its names holding other contents.
      {{{"a/1", "diff"}, {"a/2", "same"}, {"b/3", "diff"}}, {">/a/1", " /b/3"}},
      // "a" moved away and another folder put in its place.
      {{{"a/1", "aaaa"}, {"a/2", "bbbb"}, {"b/3", "bbbb"}}, {">/a/2", " /b/3"}},
  };
  for (std::size_t r = 0; r < std::size(rounds); ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    if (r == 1) std::filesystem::remove_all(dir.path() / "a");
    if (r == 2) std::filesystem::rename(dir.path() / "a", dir.path() / "moved");
    for (const auto& [name, content] : rounds[r].files) dir.writeFile(name, content);
    CancelToken cancel;
    SearchRequest request;
    request.cancel = &cancel;
    request.roots = {fs.rules().plainForm(u16(root))};
    RecordingObserver observer;
    engine.run(request, observer);
    std::vector<std::string> lines;
    for (const std::u16string& line : observer.lines) {
      std::string text = utf16ToUtf8(line);
      lines.push_back(text.substr(0, 1) + text.substr(1 + root.size()));
    }
    EXPECT_EQ(lines, rounds[r].lines);
    EXPECT_EQ(openBelow(root), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace twinnow::testing

#endif  // _WIN32
