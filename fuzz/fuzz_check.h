#ifndef TWINNOW_FUZZ_FUZZ_CHECK_H_
#define TWINNOW_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// A property that must hold: when it does not, the finding names it before libFuzzer keeps the
// input.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

#endif  // TWINNOW_FUZZ_FUZZ_CHECK_H_
