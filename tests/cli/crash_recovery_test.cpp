// A scanner killed while it acts, then a run over the same tree: what the killed run held is put
// back and named, and nothing of a hold is ever listed.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// Pairs in the tree: enough that acting on them all outlasts the first line by far.
constexpr int kPairs = 3000;
constexpr int kFolders = 10;
// The acting threads, each with at most one file in hand.
constexpr int kThreads = 4;

std::string contentOf(int pair) { return "pair " + std::to_string(pair) + "\n"; }
fs::path pairFile(const fs::path& root, int pair, char which) {
  std::string name = std::to_string(pair);
  name += which;
  return root / "d" / std::to_string(pair % kFolders) / name;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The paths named by lines "<verb> 'P'" (the quoting of a plain path), messages' "twinnow-scan: "
// taken off.
std::set<std::string> named(const std::string& err, const std::string& verb) {
  std::set<std::string> paths;
  for (std::string line : linesOf(err)) {
    if (line.starts_with("twinnow-scan: "))
      line.erase(0, std::string_view("twinnow-scan: ").size());
    const std::string head = verb + " '";
    const std::size_t end = line.find('\'', head.size());
    if (line.starts_with(head) && end != std::string::npos) {
      paths.insert(line.substr(head.size(), end - head.size()));
    }
  }
  return paths;
}

// The lines "'P' is still held at 'H' by an interrupted wipe: ...": P and H.
std::vector<std::pair<std::string, std::string>> stillHeld(const std::string& err) {
  std::vector<std::pair<std::string, std::string>> held;
  const std::string middle = "' is still held at '";
  for (const std::string& line : linesOf(err)) {
    const std::size_t open = line.find('\'');
    const std::size_t cut = line.find(middle);
    const std::size_t close = line.find("' by an interrupted wipe");
    if (open == std::string::npos || cut == std::string::npos || close == std::string::npos) {
      continue;
    }
    held.emplace_back(line.substr(open + 1, cut - open - 1),
                      line.substr(cut + middle.size(), close - cut - middle.size()));
  }
  return held;
}

bool isHoldName(const fs::path& path) {
  return path.filename().string().starts_with(".twinnow-wipe-");
}

// Hold folders below `root`, and the files in them.
struct Holds {
  int folders = 0;
  int files = 0;
};
Holds holdsBelow(const fs::path& root) {
  Holds holds;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (!it->is_directory() || !isHoldName(it->path())) continue;
    ++holds.folders;
    for (const auto& held : fs::directory_iterator(it->path())) {
      (void)held;
      ++holds.files;
    }
    it.disable_recursion_pending();
  }
  return holds;
}

class CrashRecoveryTest : public ::testing::TestWithParam<const char*> {
 protected:
  CrashRecoveryTest() : root_(tmp_.path() / "t"), scratch_(tmp_.makeDir("scratch")) {
    for (int pair = 0; pair < kPairs; ++pair) {
      for (const char which : {'a', 'b'}) {
        tmp_.writeFile(pairFile(root_, pair, which).lexically_relative(tmp_.path()).string(),
                       contentOf(pair));
      }
    }
    ::setenv("HOME", (tmp_.path() / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (tmp_.path() / "home/data").c_str(), 1);
  }
  ~CrashRecoveryTest() override {
    ::unsetenv("XDG_DATA_HOME");
    if (home_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", home_.c_str(), 1);
    }
  }

  ProcessResult scan(const std::vector<std::string>& args,
                     const std::function<void(pid_t, const fs::path&)>& whileRunning = {}) {
    return runProcess(TWINNOW_SCAN_PATH, args, root_, scratch_, whileRunning);
  }

  const std::string home_ = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  TempDir tmp_;
  const fs::path root_;
  const fs::path scratch_;
};

TEST_P(CrashRecoveryTest, AKilledActLeavesOnlyWhatTheNextRunPutsBack) {
  const std::string action = GetParam();
  const std::string verb = action == "delete"  ? "deleted"
                           : action == "trash" ? "trashed"
                                               : "hard-linked";
  bool killed = false;
  const ProcessResult first =
      scan({"--act=" + action, "-j", std::to_string(kThreads), root_.string()},
           [&](pid_t pid, const fs::path& err) {
             const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             while (std::chrono::steady_clock::now() < deadline) {
               if (fileContent(err).find("\n" + verb + " '") != std::string::npos) {
                 killed = ::kill(pid, SIGKILL) == 0;
                 return;
               }
               std::this_thread::sleep_for(std::chrono::microseconds(200));
             }
           });
  ASSERT_TRUE(killed) << first.err;
  ASSERT_EQ(first.status, -SIGKILL);
  const Holds left = holdsBelow(root_);
  RecordProperty("files_left_in_holds_after_kill", left.files);
  RecordProperty("hold_folders_after_kill", left.folders);
  int orphans = 0;
  const fs::path trash = tmp_.path() / "home/data/Trash";
  if (fs::exists(trash / "info")) {
    for (const auto& record : fs::directory_iterator(trash / "info")) {
      if (!fs::exists(trash / "files" / record.path().stem())) ++orphans;
    }
  }
  RecordProperty("trash_records_without_file_after_kill", orphans);
  // At most the files in hand, one a thread.
  EXPECT_LE(left.files, kThreads);
  EXPECT_LE(left.folders, kThreads);

  const ProcessResult second = scan({root_.string()});
  EXPECT_EQ(second.status, 0) << second.err;
  const Holds after = holdsBelow(root_);
  RecordProperty("files_left_in_holds_after_next_run", after.files);
  EXPECT_EQ(second.out.find(".twinnow-wipe-"), std::string::npos);
  // Each file put back is named, and is where it was. Only a link's kill can find the name
  // taken: by the link, made before the held file goes; that file is left and named.
  const std::set<std::string> restored = named(second.err, "restored");
  const std::vector<std::pair<std::string, std::string>> held = stillHeld(second.err);
  EXPECT_EQ(restored.size() + held.size(), static_cast<std::size_t>(left.files)) << second.err;
  for (const std::string& path : restored) EXPECT_TRUE(fs::exists(path)) << path;
  if (action != "hardlink") {
    EXPECT_TRUE(held.empty()) << second.err;
  }
  for (const auto& [path, at] : held) {
    EXPECT_EQ(fileContent(path), fileContent(at)) << path;
  }
  // No hold is left but those named, and none empty.
  EXPECT_EQ(after.files, static_cast<int>(held.size()));
  EXPECT_EQ(after.folders, after.files);

  // Every name is there with its content, except duplicates gone as the action says.
  const fs::path trashFiles = tmp_.path() / "home/data/Trash/files";
  for (int pair = 0; pair < kPairs; ++pair) {
    EXPECT_EQ(fileContent(pairFile(root_, pair, 'a')), contentOf(pair)) << pair;
    const fs::path b = pairFile(root_, pair, 'b');
    if (fs::exists(b)) {
      EXPECT_EQ(fileContent(b), contentOf(pair)) << b;
      continue;
    }
    ASSERT_NE(action, "hardlink") << b << " lost its name";
    if (action == "trash") {
      EXPECT_EQ(fileContent(trashFiles / b.filename()), contentOf(pair)) << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, CrashRecoveryTest,
                         ::testing::Values("delete", "trash", "hardlink"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace twinnow
#endif
