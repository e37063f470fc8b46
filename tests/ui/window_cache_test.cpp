// The window's hash cache: the user's own store, and what the window says when it is bad.
// The store's folder comes from XDG_CACHE_HOME, which the test sets (POSIX only).
#if !defined(_WIN32) && !defined(TWINNOW_NO_HASH_CACHE)

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace twinnow::testing {
namespace {

class WindowCacheTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    if (const char* was = ::getenv("XDG_CACHE_HOME")) saved_ = was;
    ::setenv("XDG_CACHE_HOME", (tmp.path() / "cache-home").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
  }
  std::optional<std::string> saved_;
};

// A store that cannot be used is named in the entry field once the run is over, which lists
// what it would have listed; the next run goes without it and says nothing more.
TEST_F(WindowCacheTest, ABadStoreIsNamedOnceInTheEntryField) {
  const std::string copy(300 * 1024, 'w');
  write("t/a", copy);
  write("t/b", copy);
  const std::filesystem::path store = tmp.path() / "cache-home" / "twinnow" / "hashes.sqlite";
  std::filesystem::create_directories(store.parent_path());
  std::ofstream(store, std::ios::binary) << std::string(4096, 'j');
  const std::vector<std::u16string> lines{line('>', "t/a"), line(' ', "t/b")};

  run({at("t")});
  EXPECT_EQ(window.lines(), lines);
  EXPECT_EQ(window.entry.text(), u"hash cache " + platform.fromNarrow(store.string()) +
                                     u" not used: file is not a database");

  run({at("t")});
  EXPECT_EQ(window.lines(), lines);
  EXPECT_EQ(window.entry.text(), u"");
}

}  // namespace
}  // namespace twinnow::testing

#endif
