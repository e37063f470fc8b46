#ifndef TWINNOW_SEARCH_WIDE_XXH3_H_
#define TWINNOW_SEARCH_WIDE_XXH3_H_

#include <cstddef>

// The one routine that digests nearly every byte a run reads: XXH3's streaming update, built
// once for each vector width (SSE2, which every x86-64 has, AVX2 and AVX-512) and chosen once
// at start by what the processor offers. Every build gives the same digests; a build for
// another processor, or for Windows (where GCC does not keep the stack aligned for AVX), has
// only the portable one.

struct XXH3_state_s;

namespace twinnow {

// XXH3_128bits_update(state, data, length) at the widest width this processor runs.
void wideXxh3Update(XXH3_state_s* state, const void* data, std::size_t length);

// The width wideXxh3Update runs at: "avx512", "avx2" or "sse2" (or "scalar").
const char* wideXxh3Width();

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_WIDE_XXH3_H_
