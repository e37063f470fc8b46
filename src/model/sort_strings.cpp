#include "model/sort_strings.h"

#include <cstddef>

#include "util/shell_sort.h"

namespace twinnow {

bool comesAfter(const std::u16string& x, const std::u16string& y, bool descending) {
  // std::u16string compares by code unit, a prefix first: the ordinal order wanted here.
  return descending ? x < y : x > y;
}

namespace {

// The shell sort over `count` texts, the i-th given by `at(i)`.
template <typename At>
void sortTexts(std::int64_t count, At at, bool descending) {
  shellSort<std::u16string>(count, at, [&](const std::u16string& x, const std::u16string& t) {
    return comesAfter(x, t, descending);
  });
}

}  // namespace

void sortStrings(StrList& table, bool descending, std::optional<std::int32_t> lastIndex) {
  sortTexts(
      lastIndex.value_or(table.upperBound()) + 1,
      [&](std::int64_t i) -> std::u16string& { return table[static_cast<std::int32_t>(i)]; },
      descending);
}

void sortStrings(std::vector<std::u16string>& texts, bool descending) {
  sortTexts(
      static_cast<std::int64_t>(texts.size()),
      [&](std::int64_t i) -> std::u16string& { return texts[static_cast<std::size_t>(i)]; },
      descending);
}

}  // namespace twinnow
