#ifndef TWINNOW_UTIL_CORES_H_
#define TWINNOW_UTIL_CORES_H_

namespace twinnow {

// The cores this process may run on: on Linux its affinity mask (taskset, a container's
// cpuset), which the machine's count ignores; elsewhere the machine's count. At least 1.
unsigned usableCores();

}  // namespace twinnow

#endif  // TWINNOW_UTIL_CORES_H_
