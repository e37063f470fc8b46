// twinnow-scan --act=delete on a loop-mounted ext4 filled up, run as the user nobody where the
// test can switch to it: users delete duplicates because the disk is full.
#ifdef __linux__
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/scan_process.h"
#include "support/image_mount.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::FullDisk;

class ScanFullDiskTest : public ::testing::Test {
 public:
  void TearDown() override { disk_.reset(); }

  testing::TempDir tmp_;
  // Declared after tmp_, so it is destroyed before the folder that its mount point lies in.
  std::unique_ptr<FullDisk> disk_;
};

TEST_F(ScanFullDiskTest, EveryDuplicateIsDeletedWhereNothingIsLeftToAllocate) {
  const struct {
    const char* name;
    FullDisk::Exhaust what;
  } cases[] = {{"no free block", FullDisk::Exhaust::kBlocks},
               {"no free inode", FullDisk::Exhaust::kInodes}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The previous case's disk has to be let go before its mount point is removed and made anew.
    disk_.reset();
    fs::remove_all(tmp_.path() / "m");
    const fs::path over = tmp_.makeDir("m");
    const fs::path scratch = tmp_.makeDir("scratch");
    ::chmod(tmp_.path().c_str(), 0755);
    disk_ = std::make_unique<FullDisk>(over);
    // Ends the whole test, so a disk that cannot be set up in the first case leaves the second one
    // untried too.
    if (!disk_->failure().empty()) GTEST_SKIP() << disk_->failure();
    std::uint64_t bytes = 0;
    for (int i = 0; i < 5; ++i) {
      // Each pair has its own size and letter, from 20000 to 24000 bytes, so files match only
      // within a pair, and the five duplicates add up to 110000 bytes.
      const std::string content(20000 + 1000 * i, static_cast<char>('a' + i));
      tmp_.writeFile("m/t/k" + std::to_string(i), content);
      tmp_.writeFile("m/t/k" + std::to_string(i) + "-copy", content);
      bytes += content.size();
    }
    const std::vector<std::string> scan{"-q", "--act=delete", (over / "t").string()};
    std::string exe = TWINNOW_SCAN_PATH;
    std::vector<std::string> args;
    if (fs::exists("/usr/bin/setpriv")) {
      for (const auto& entry : fs::recursive_directory_iterator(over / "t")) {
        ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
      }
      // The iterator above leaves out t itself, and deleting a name takes write permission on the
      // folder that holds it.
      ASSERT_EQ(::chown((over / "t").c_str(), 65534, 65534), 0);
      args = {"--reuid=65534", "--regid=65534", "--clear-groups", exe};
      exe = "/usr/bin/setpriv";
    }
    args.insert(args.end(), scan.begin(), scan.end());
    // Filled last, because the files above need room on the disk. The scratch folder lies beside
    // the mount, not on it, so it is not filled up.
    ASSERT_TRUE(disk_->fill(test.what, over / "fill")) << "the disk could not be filled";

    const testing::ProcessResult result = testing::runProcess(exe, args, over, scratch);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("twinnow-scan: deleted 5 files, " + std::to_string(bytes) +
                              " bytes freed\n"),
              std::string::npos)
        << result.err;
    // One copy of each pair stays as it was, and nothing else (no hold folder).
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(over / "t")) {
      left.push_back(entry.path().filename().string());
      // The digit in the name gives the pair's number back, which holds as long as the numbers
      // have one digit.
      const int pair = left.back()[1] - '0';
      EXPECT_EQ(testing::fileContent(entry.path()),
                std::string(20000 + 1000 * pair, static_cast<char>('a' + pair)));
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"k0", "k1", "k2", "k3", "k4"}));
    // At least that many, because a file gives back whole blocks.
    EXPECT_GE(FullDisk::freeBytes(over), bytes);
  }
}

}  // namespace
}  // namespace twinnow
#endif  // __linux__
