#ifndef TWINNOW_UTIL_SHELL_SORT_H_
#define TWINNOW_UTIL_SHELL_SORT_H_

#include <cstdint>
#include <utility>

namespace twinnow {

// In-place shell sort with Knuth's gaps (1, 4, 13, 40, ...) of the `n` elements `at(0)` to
// `at(n - 1)`. `movesPast(element, t)` tells whether `element`, standing one gap before the
// place being filled, belongs after `t`. Not stable: where equal elements end up follows from
// the gaps, and the result lists depend on exactly that order.
template <typename T, typename At, typename MovesPast>
void shellSort(std::int64_t n, At at, MovesPast movesPast) {
  if (n < 2) return;
  std::int64_t h = 1;
  do {
    h = 3 * h + 1;
  } while (h <= n);
  do {
    h /= 3;
    for (std::int64_t i = h; i < n; ++i) {
      T t = std::move(at(i));
      std::int64_t j = i;
      while (j >= h && movesPast(at(j - h), t)) {
        at(j) = std::move(at(j - h));
        j -= h;
      }
      at(j) = std::move(t);
    }
  } while (h > 1);
}

}  // namespace twinnow

#endif  // TWINNOW_UTIL_SHELL_SORT_H_
