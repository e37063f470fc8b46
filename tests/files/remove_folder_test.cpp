/*
 * Runs the system platform's removeFolder on real entries in a temporary directory, checking both
 * the status it returns and what is left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/platform.h"
#include "support/temp_dir.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

// Only an empty folder goes; whatever else the name leads to stays as it was.
TEST(RemoveFolderTest, RemovesAnEmptyFolderOnly) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;  // makes "x"
    bool removed;
  };
  const Case cases[] = {
      {"an empty folder", [](const TempDir& d) { d.makeDir("x"); }, true},
      {"a folder that holds a file", [](const TempDir& d) { d.writeFile("x/f", "f"); }, false},
      {"a folder that holds an empty folder", [](const TempDir& d) { d.makeDir("x/e"); }, false},
      {"a file", [](const TempDir& d) { d.writeFile("x", "f"); }, false},
      {"nothing", [](const TempDir&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, since a refused removal leaves "x" behind.
    const TempDir dir;
    c.make(dir);
    // Taken before the call: with "nothing", there and removed are both false, so the last check
    // expects no "x", while a refused file gives true && !false and must remain.
    const bool there = fs::exists(dir.path() / "x");
    Platform& platform = systemPlatform();
    const std::u16string path = platform.fromNarrow((dir.path() / "x").string());
    EXPECT_EQ(platform.removeFolder(path).ok(), c.removed);
    EXPECT_EQ(fs::exists(dir.path() / "x"), there && !c.removed);
  }
}

#ifndef _WIN32
TEST(RemoveFolderTest, LeavesALinkToAFolderAndWhatItLeadsTo) {
  const TempDir dir;
  // Left empty, so a removal that followed the link would succeed and be noticed.
  dir.makeDir("target");
  fs::create_directory_symlink(dir.path() / "target", dir.path() / "link");
  Platform& platform = systemPlatform();
  EXPECT_FALSE(platform.removeFolder(platform.fromNarrow((dir.path() / "link").string())).ok());
  // is_symlink looks at the link itself, so the target needs its own check.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "target"));
}
#endif

}  // namespace
}  // namespace twinnow::testing
