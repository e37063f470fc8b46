/*
 * Counts the cores in Linux's affinity mask; if that fails or elsewhere, uses
 * hardware_concurrency(), whose 0 for unknown becomes 1.
 */
#include "util/cores.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace twinnow {

unsigned usableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned machine = std::thread::hardware_concurrency();
  return machine == 0 ? 1 : machine;
}

}  // namespace twinnow
