#include "files/identity_set.h"

#include <gtest/gtest.h>

namespace twinnow {
namespace {

FileIdentity id(std::uint64_t volume, std::uint64_t file) { return {volume, file, true}; }

// Enough identities to grow the table several times, with volumes and files that collide in
// their low bits; then each again, and the identity whose bits spell a free slot.
TEST(IdentitySetTest, EachIdentityIsNewOnceAcrossGrowth) {
  IdentitySet set;
  for (std::uint64_t i = 0; i < 5000; ++i) {
    ASSERT_TRUE(set.insert(id(i % 3, i << 20))) << i;
  }
  for (std::uint64_t i = 0; i < 5000; ++i) {
    ASSERT_FALSE(set.insert(id(i % 3, i << 20))) << i;
  }
  EXPECT_TRUE(set.insert(id(1, 1u << 20 | 1)));
  const std::uint64_t all = ~std::uint64_t{0};
  EXPECT_TRUE(set.insert(id(all, all)));
  EXPECT_FALSE(set.insert(id(all, all)));
  EXPECT_TRUE(set.insert(id(all, 0)));
  EXPECT_EQ(set.size(), 5003u);
}

}  // namespace
}  // namespace twinnow
