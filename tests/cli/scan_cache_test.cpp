// The scanner's hash cache options, run as a user runs them.
// Spawns the program through POSIX calls; the Windows build keeps no cache.
#if !defined(_WIN32) && !defined(TWINNOW_NO_HASH_CACHE)

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/scan_process.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

// Two copies of a size the cache keeps, and XDG_CACHE_HOME pointing into the temporary folder
// for as long as the test runs.
class ScanCacheTest : public ::testing::Test {
 protected:
  ScanCacheTest() : root_(tmp_.path() / "t"), scratch_(tmp_.makeDir("scratch")) {
    const std::string copy(300 * 1024, 'c');
    tmp_.writeFile("t/one", copy);
    tmp_.writeFile("t/two", copy);
    const char* was = ::getenv("XDG_CACHE_HOME");
    if (was != nullptr) saved_ = was;
    hadOne_ = was != nullptr;
    ::setenv("XDG_CACHE_HOME", cacheHome().c_str(), 1);
  }
  ~ScanCacheTest() override {
    if (hadOne_) {
      ::setenv("XDG_CACHE_HOME", saved_.c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
  }

  fs::path cacheHome() const { return tmp_.path() / "cache-home"; }
  ProcessResult scan(std::vector<std::string> args) {
    return runProcess(TWINNOW_SCAN_PATH, args, root_, scratch_);
  }
  std::string lines() const {
    std::string text(1, '>');
    text.append((root_ / "one").string()).append("\n ");
    return text.append((root_ / "two").string()).append("\n");
  }

  TempDir tmp_;
  fs::path root_;
  fs::path scratch_;
  std::string saved_;
  bool hadOne_ = false;
};

// By default the store is made in the user's cache folder; --no-cache leaves no trace, and
// --cache puts it where it is asked.
TEST_F(ScanCacheTest, TheStoreLiesWhereItIsAskedForOrNowhere) {
  ProcessResult result = scan({"-q", "--no-cache", root_.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, lines());
  EXPECT_FALSE(fs::exists(cacheHome()));

  const fs::path chosen = scratch_ / "chosen.sqlite";
  result = scan({"-q", "--cache=" + chosen.string(), root_.string()});
  EXPECT_EQ(result.out, lines());
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_FALSE(fs::exists(cacheHome()));

  result = scan({"-q", root_.string()});
  EXPECT_EQ(result.out, lines());
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::exists(cacheHome() / "twinnow" / "hashes.sqlite"));

  result = scan({"--cache-stats"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with(
      "hash cache: " + (cacheHome() / "twinnow" / "hashes.sqlite").string() + "\nfiles: "))
      << result.out;
}

// A store that cannot be used is named once on standard error; the run lists and exits as it
// would without it.
TEST_F(ScanCacheTest, AStoreThatCannotBeUsedIsNamedOnceAndTheRunGoesOn) {
  const fs::path junk = scratch_ / "junk.sqlite";
  std::ofstream(junk, std::ios::binary) << std::string(4096, 'j');
  const struct {
    fs::path store;
    std::string reason;
  } cases[] = {
      {junk, "file is not a database"},
      {scratch_ / "no" / "such" / "h.sqlite", "unable to open database file"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = scan({"-q", "--cache=" + c.store.string(), root_.string()});
    EXPECT_EQ(result.status, 0) << c.store;
    EXPECT_EQ(result.out, lines()) << c.store;
    EXPECT_EQ(result.err,
              "twinnow-scan: hash cache " + c.store.string() + " not used: " + c.reason + "\n");
  }
  EXPECT_EQ(scan({"--cache=" + junk.string(), "--cache-stats"}).status, 1);
}

// Without a folder for caches the run goes on without one and says why; --no-cache asks for
// none, so nothing is said.
TEST_F(ScanCacheTest, WithoutACacheFolderTheRunSaysWhyAndGoesOn) {
  const char* home = ::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("HOME");
  const ProcessResult without = scan({"-q", root_.string()});
  const ProcessResult asked = scan({"-q", "--no-cache", root_.string()});
  if (home != nullptr) ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(without.out, lines());
  EXPECT_EQ(without.err, "twinnow-scan: no hash cache: neither XDG_CACHE_HOME nor HOME is set\n");
  EXPECT_EQ(asked.err, "");
}

}  // namespace
}  // namespace twinnow

#endif
