#include "util/cores.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace twinnow {
namespace {

TEST(CoresTest, AtLeastOneAndNoMoreThanTheMachineHas) {
  const unsigned machine = std::thread::hardware_concurrency();
  EXPECT_GE(usableCores(), 1u);
  if (machine != 0) {
    EXPECT_LE(usableCores(), machine);
  }
}

#if defined(__linux__)
// A process held to one core (as taskset or a container's cpuset holds it) uses one.
TEST(CoresTest, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned held = usableCores();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(usableCores(), static_cast<unsigned>(CPU_COUNT(&saved)));
}
#endif

}  // namespace
}  // namespace twinnow
