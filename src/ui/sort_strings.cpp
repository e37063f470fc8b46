#include "ui/sort_strings.h"

namespace twinnow {

bool comesAfter(const std::u16string& x, const std::u16string& y, bool descending) {
  // std::u16string compares by code unit, a prefix first: the ordinal order wanted here.
  return descending ? x < y : x > y;
}

void sortStrings(StrList& table, bool descending, std::optional<std::int32_t> lastIndex) {
  const std::int32_t n = lastIndex.value_or(table.upperBound()) + 1;
  if (n < 2) return;
  std::int32_t h = 1;
  do {
    h = 3 * h + 1;
  } while (h <= n);
  do {
    h /= 3;
    for (std::int32_t i = h; i < n; ++i) {
      std::u16string t = table[i];
      std::int32_t j = i;
      while (j >= h && comesAfter(table[j - h], t, descending)) {
        table[j] = table[j - h];
        j -= h;
      }
      table[j] = std::move(t);
    }
  } while (h > 1);
}

void strListToList(const StrList& list, ListBox& box) {
  box.clear();
  for (std::int32_t i = 0; i <= list.lastIndex(); ++i) box.addItem(list[i]);
}

}  // namespace twinnow
