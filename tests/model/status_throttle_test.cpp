#include "model/status_throttle.h"

#include <gtest/gtest.h>

namespace twinnow {
namespace {

TEST(StatusThrottleTest, DueOnlyAfterMoreThanTheIntervalSinceTheLastAllowed) {
  StatusThrottle throttle;
  const struct {
    double now;
    bool due;
  } steps[] = {
      {100.0, true},                   // the first is always due
      {100.1, false}, {101.5, false},  // exactly 1.5 seconds is not enough
      {101.6, true},  {103.0, false},  // counted from 101.6, not from the refused 101.5
      {103.2, true},
  };
  for (const auto& s : steps) EXPECT_EQ(throttle.due(s.now), s.due) << s.now;
}

}  // namespace
}  // namespace twinnow
