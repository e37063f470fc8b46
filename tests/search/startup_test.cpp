#include "search/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "files/file_system.h"
#include "support/fake_platform.h"

namespace twinnow::testing {
namespace {

TEST(StartUpTest, WindowsProgramFolderAndCwd) {
  FakePlatform platform;
  platform.setModuleFileName(u"C:\\Program Files\\Twinnow\\twinnow.exe");
  platform.setGranularity(65536);
  FileSystem fs(platform);
  SearchState state;
  state.sLogPath = u"C:\\old.txt";
  state.lGranularity = 1;

  EXPECT_EQ(startUp(fs, state), u"C:\\Program Files\\Twinnow\\");
  EXPECT_TRUE(fs.bIsNT());
  EXPECT_EQ(state.lGranularity, 65536u);
  EXPECT_TRUE(state.sLogPath.empty());
  ASSERT_NE(platform.env(u"CWD"), nullptr);
  EXPECT_EQ(*platform.env(u"CWD"), u"C:\\Program Files\\Twinnow");
}

TEST(StartUpTest, PosixProgramFolderAndCwd) {
  Platform& platform = systemPlatform();
  if (!platform.isPosix()) GTEST_SKIP() << "the POSIX backend only";
  FileSystem fs(platform);
  SearchState state;
  const std::u16string exe = platform.moduleFileName();
  const std::u16string folder = startUp(fs, state);

  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(exe.compare(0, folder.size(), folder), 0);
  EXPECT_EQ(exe.find(u'/', folder.size()), std::u16string::npos);
  EXPECT_FALSE(fs.bIsNT());
  EXPECT_EQ(state.lGranularity, platform.allocationGranularity());
  const char* cwd = std::getenv("CWD");
  ASSERT_NE(cwd, nullptr);
  EXPECT_EQ(platform.fromNarrow(cwd) + u"/", folder);
}

}  // namespace
}  // namespace twinnow::testing
