#include "model/module_check.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace twinnow::testing {
namespace {

void fakeDigest(const void*, std::uint32_t, char* digest) {
  for (int i = 0; i < 32; ++i) digest[i] = '0';
}

// Start-up only looks for the module; it is loaded, once, when an MD5 is first needed.
TEST(ModuleCheckTest, TheModuleIsFoundAtStartAndLoadedOnlyWhenFirstNeeded) {
  FakePlatform platform;
  Md5Module md5;
  EXPECT_FALSE(md5ModuleReady(md5, platform));

  platform.addModule(kMd5ModuleFileName, {{"MDStringFix", reinterpret_cast<void*>(&fakeDigest)}});
  ASSERT_TRUE(md5ModuleReady(md5, platform));
  EXPECT_EQ(platform.callCount("loadModule"), 0);
  EXPECT_TRUE(md5.loaded());
  EXPECT_TRUE(md5.loaded());
  EXPECT_EQ(platform.callCount("loadModule"), 1);

  // A module without the routine passes the start, and then gives no MD5 at all.
  FakePlatform broken;
  broken.addModule(kMd5ModuleFileName);
  Md5Module unusable;
  ASSERT_TRUE(md5ModuleReady(unusable, broken));
  EXPECT_FALSE(unusable.loaded());
}

}  // namespace
}  // namespace twinnow::testing
