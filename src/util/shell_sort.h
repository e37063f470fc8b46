#ifndef TWINNOW_UTIL_SHELL_SORT_H_
#define TWINNOW_UTIL_SHELL_SORT_H_

#include <cstdint>
#include <utility>

namespace twinnow {

// One pass of the shell sort below with gap `h`, over the chains of elements `h` apart that
// begin at `at(from)` to `at(to - 1)` (from <= to <= h). The chains share no element, so passes
// over other chains may run at the same time on other threads.
template <typename T, typename At, typename MovesPast>
void shellSortChains(std::int64_t n, std::int64_t h, std::int64_t from, std::int64_t to, At& at,
                     MovesPast& movesPast) {
  // Block by block, so that each thread walks memory of its own in order.
  for (std::int64_t block = h; block + from < n; block += h) {
    const std::int64_t end = block + to < n ? block + to : n;
    for (std::int64_t i = block + from; i < end; ++i) {
      T t = std::move(at(i));
      std::int64_t j = i;
      while (j >= h && movesPast(at(j - h), t)) {
        at(j) = std::move(at(j - h));
        j -= h;
      }
      at(j) = std::move(t);
    }
  }
}

// In-place shell sort with Knuth's gaps (1, 4, 13, 40, ...) of the `n` elements `at(0)` to
// `at(n - 1)`. `movesPast(element, t)` tells whether `element`, standing one gap before the
// place being filled, belongs after `t`. Not stable: where equal elements end up follows from
// the gaps, and the result lists depend on exactly that order. Each pass of a gap of at least
// `splitFrom` is handed to `split(h, pass)`, which must call pass(from, to) for ranges of
// chains that cover [0, h) once each, on any threads, and return when all have returned: the
// permutation is the same.
template <typename T, typename At, typename MovesPast, typename Split>
void shellSort(std::int64_t n, At at, MovesPast movesPast, std::int64_t splitFrom, Split split) {
  if (n < 2) return;
  std::int64_t h = 1;
  do {
    h = 3 * h + 1;
  } while (h <= n);
  do {
    h /= 3;
    if (h >= splitFrom) {
      split(h, [&, h](std::int64_t from, std::int64_t to) {
        shellSortChains<T>(n, h, from, to, at, movesPast);
      });
    } else {
      shellSortChains<T>(n, h, 0, h, at, movesPast);
    }
  } while (h > 1);
}

template <typename T, typename At, typename MovesPast>
void shellSort(std::int64_t n, At at, MovesPast movesPast) {
  shellSort<T>(n, at, movesPast, n + 1, [](std::int64_t, const auto&) {});
}

}  // namespace twinnow

#endif  // TWINNOW_UTIL_SHELL_SORT_H_
