// XXH3's update built with the avx512 instructions allowed (see wide_xxh3.h). Nothing else lives
// here: any inline code this file shared with others could be merged into theirs and run
// where avx512 is missing.

#ifdef TWINNOW_WIDE_XXH3

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace twinnow {

void xxh3UpdateAvx512(XXH3_state_t* state, const void* data, std::size_t length) {
  XXH3_128bits_update(state, data, length);
}

}  // namespace twinnow

#endif
