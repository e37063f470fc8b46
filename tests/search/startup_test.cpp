/*
 * Checks that startUp returns the program's folder with its trailing separator and leaves the same
 * folder, without that separator, in the CWD environment variable, once on a scripted Windows
 * platform and once on the real POSIX one.
 */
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
  FileSystem fs(platform);

  EXPECT_EQ(startUp(fs), u"C:\\Program Files\\Twinnow\\");
  EXPECT_TRUE(fs.bIsNT());
  ASSERT_NE(platform.env(u"CWD"), nullptr);
  EXPECT_EQ(*platform.env(u"CWD"), u"C:\\Program Files\\Twinnow");
}

TEST(StartUpTest, PosixProgramFolderAndCwd) {
  Platform& platform = systemPlatform();
  if (!platform.isPosix()) GTEST_SKIP() << "the POSIX backend only";
  FileSystem fs(platform);
  const std::u16string exe = platform.moduleFileName();
  const std::u16string folder = startUp(fs);

  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  // Together these two checks pin the folder down: it starts the executable's path, and no further
  // slash follows it.
  EXPECT_EQ(exe.compare(0, folder.size(), folder), 0);
  EXPECT_EQ(exe.find(u'/', folder.size()), std::u16string::npos);
  EXPECT_FALSE(fs.bIsNT());
  const char* cwd = std::getenv("CWD");
  ASSERT_NE(cwd, nullptr);
  EXPECT_EQ(platform.fromNarrow(cwd) + u"/", folder);
}

}  // namespace
}  // namespace twinnow::testing
