// Ctrl-C while the built twinnow-scan deletes duplicates: it stops before the next file, tells
// every file it deleted and leaves nothing held.
// Spawns the program and signals it through POSIX calls; the Windows build leaves this out.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/scan_process.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::fileContent;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

constexpr int kPairs = 3000;

// Sends `count` Ctrl-C a moment apart: two signals sent at once may arrive as one.
void interrupt(pid_t pid, int count) {
  for (int k = 0; k < count; ++k) {
    if (k > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGINT);
  }
}

// Waits until the file holds `text` (up to a generous limit).
void waitForText(const fs::path& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline &&
         fileContent(path).find(text) == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

TEST(ActInterruptTest, CtrlCStopsBeforeTheNextFileAndTellsEveryFileDone) {
  struct Case {
    const char* name;
    int signals;  // sent close together once the first file is deleted
  };
  const Case cases[] = {{"one Ctrl-C", 1}, {"two Ctrl-C close together", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const fs::path scratch = tmp.makeDir("scratch");
    // One set a pair: A's copy is kept, B's deleted.
    for (int i = 0; i < kPairs; ++i) {
      const std::string content = "pair " + std::to_string(i);
      tmp.writeFile("t/A/" + std::to_string(i), content);
      tmp.writeFile("t/B/" + std::to_string(i), content);
    }
    const fs::path a = tmp.path() / "t/A";
    const fs::path b = tmp.path() / "t/B";

    const ProcessResult result =
        runProcess(TWINNOW_SCAN_PATH, {"--quiet", "--act=delete", a.string(), b.string()},
                   tmp.path(), scratch, [&](pid_t pid, const fs::path& err) {
                     waitForText(err, "deleted '");
                     interrupt(pid, c.signals);
                   });

    EXPECT_EQ(result.status, 130) << result.err;
    std::size_t missing = 0;
    std::size_t held = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tmp.path() / "t")) {
      held += entry.path().filename().string().starts_with(".twinnow-wipe-");
    }
    for (int i = 0; i < kPairs; ++i) {
      EXPECT_TRUE(fs::exists(a / std::to_string(i))) << i;
      missing += !fs::exists(b / std::to_string(i));
    }
    EXPECT_EQ(held, 0u) << "a hold folder was left";
    // Every file gone was told, once.
    EXPECT_EQ(countOf(result.err, "\ndeleted '") + result.err.starts_with("deleted '"), missing)
        << result.err;
    EXPECT_GT(missing, 0u);
    EXPECT_LT(missing, static_cast<std::size_t>(kPairs / 2)) << "the stop came late";
    // The summary adds up: what was deleted, what was kept (put back) and what was not reached.
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(
        result.err, summary,
        std::regex("twinnow-scan: deleted ([0-9]+) files?, [0-9]+ bytes freed(; kept ([0-9]+) "
                   "files? \\(interrupted: [0-9]+\\))?; interrupted: ([0-9]+) sets not "
                   "reached\n$")))
        << result.err;
    const std::size_t kept = summary[3].matched ? std::stoul(summary[3]) : 0;
    EXPECT_EQ(std::stoul(summary[1]), missing);
    EXPECT_EQ(missing + kept + std::stoul(summary[4]), static_cast<std::size_t>(kPairs));
  }
}

// The first Ctrl-C lets the comparison in hand go on; the second stops it at its next chunk
// and puts the file back under its name.
TEST(ActInterruptTest, SecondCtrlCPutsBackTheFileBeingCompared) {
  TempDir tmp;
  const fs::path scratch = tmp.makeDir("scratch");
  const fs::path a = tmp.makeDir("t/A");
  const fs::path b = tmp.makeDir("t/B");
  // Sparse, so cheap to make; comparing them in full still takes seconds. The fast hash finds
  // them equal without reading them.
  constexpr std::uintmax_t kGiB = 1024 * 1024 * 1024;
  for (const fs::path& big : {a / "big", b / "big"}) {
    std::ofstream(big).close();
    fs::resize_file(big, 16 * kGiB);
  }

  const ProcessResult result = runProcess(
      TWINNOW_SCAN_PATH, {"--quiet", "--fast", "--act=delete", a.string(), b.string()}, tmp.path(),
      scratch, [&](pid_t pid, const fs::path&) {
        // Held: gone from its name while it is compared.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fs::exists(b / "big") && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        interrupt(pid, 2);
      });

  EXPECT_EQ(result.status, 130) << result.err;
  EXPECT_EQ(fs::file_size(b / "big"), 16 * kGiB);
  EXPECT_EQ(fs::file_size(a / "big"), 16 * kGiB);
  EXPECT_EQ(std::distance(fs::directory_iterator(b), fs::directory_iterator()), 1)
      << "a hold folder was left";
  EXPECT_EQ(result.err, "kept '" + (b / "big").string() +
                            "': interrupted\ntwinnow-scan: deleted 0 files, 0 bytes freed; kept 1 "
                            "file (interrupted: 1)\n");
}

}  // namespace
}  // namespace twinnow
#endif  // _WIN32
