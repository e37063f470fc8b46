#ifndef TWINNOW_TESTS_SUPPORT_BATCH_WAYS_H_
#define TWINNOW_TESTS_SUPPORT_BATCH_WAYS_H_

// The ways this machine can read batches of listed files (POSIX): plain calls always, the ring
// where the kernel takes it, so that tests run each outcome both ways.

#include <vector>

#include "files/posix/posix_batch_read.h"

namespace twinnow::testing {

inline std::vector<posix::BatchReading> batchWaysHere() {
  std::vector<posix::BatchReading> ways{posix::BatchReading::kCalls};
  if (posix::batchReading() == posix::BatchReading::kRing) {
    ways.push_back(posix::BatchReading::kRing);
  }
  return ways;
}

inline const char* batchWayName(posix::BatchReading way) {
  return way == posix::BatchReading::kRing ? "ring" : "calls";
}

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_BATCH_WAYS_H_
