/*
 * Sends every streaming XXH3 update through a function pointer chosen from the processor's
 * features on first use and then kept, so the width reported is the one the digests run at.
 */
#include "search/wide_xxh3.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace twinnow {

#ifdef TWINNOW_WIDE_XXH3
// Built in files of their own with the width's instructions allowed.
void xxh3UpdateAvx2(XXH3_state_t* state, const void* data, std::size_t length);
void xxh3UpdateAvx512(XXH3_state_t* state, const void* data, std::size_t length);
#endif

namespace {

using Update = void (*)(XXH3_state_t*, const void*, std::size_t);

void xxh3UpdateDefault(XXH3_state_t* state, const void* data, std::size_t length) {
  XXH3_128bits_update(state, data, length);
}

struct Routine {
  Update update;
  const char* width;
};

Routine chooseRoutine() {
#ifdef TWINNOW_WIDE_XXH3
  __builtin_cpu_init();
  // Widest first: a processor with AVX-512F reports AVX2 as well, so testing that first would hide
  // the wider routine.
  if (__builtin_cpu_supports("avx512f")) return {xxh3UpdateAvx512, "avx512"};
  if (__builtin_cpu_supports("avx2")) return {xxh3UpdateAvx2, "avx2"};
#endif
#if defined(__x86_64__) || defined(_M_X64)
  return {xxh3UpdateDefault, "sse2"};
#else
  return {xxh3UpdateDefault, "scalar"};
#endif
}

const Routine& routine() {
  // Initialised once even when several threads arrive together; later calls only read it.
  static const Routine chosen = chooseRoutine();
  return chosen;
}

}  // namespace

void wideXxh3Update(XXH3_state_s* state, const void* data, std::size_t length) {
  routine().update(state, data, length);
}

const char* wideXxh3Width() { return routine().width; }

}  // namespace twinnow
