/*
 * Loads the MD5 module and checks the hex digests it writes into a caller's buffer against known
 * ones, how far it writes, and that the module is found.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/md5_loader.h"

namespace twinnow {
namespace {

// The module as the program loads it: beside the executable, through the platform backend.
class Md5ModuleTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so mdStringFix is not called without a
  // loaded module.
  void SetUp() override { ASSERT_TRUE(module_.load(systemPlatform())); }

  std::string digestOf(const std::string& input) {
    std::string digest(32, ' ');
    module_.mdStringFix(input.data(), static_cast<std::uint32_t>(input.size()), digest.data());
    return digest;
  }

  Md5Module module_;
};

// The empty input passes length 0, and the 80 digits run past one 64-byte MD5 block.
TEST_F(Md5ModuleTest, GivesTheRfc1321TestVectors) {
  struct Case {
    std::string input;
    std::string digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(digestOf(c.input), c.digest) << '"' << c.input << '"';
}

// The eight '#' after the digest must survive: not even a terminating zero may land beyond index
// 31.
TEST_F(Md5ModuleTest, WritesExactlyThirtyTwoCharacters) {
  std::string buffer(40, '#');
  module_.mdStringFix("abc", 3, buffer.data());
  EXPECT_EQ(buffer, "900150983cd24fb0d6963f7d28e17f72########");
}

TEST(Md5ModulePresence, IsFoundBesideTheProgram) {
  EXPECT_TRUE(Md5Module::present(systemPlatform()));
}

}  // namespace
}  // namespace twinnow
