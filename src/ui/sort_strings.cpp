/*
 * Sorts a string list in place by giving shellSort a count, an accessor and an ordering test, and
 * copies a list into a list box.
 */
#include "ui/sort_strings.h"

#include "util/shell_sort.h"

namespace twinnow {

bool comesAfter(const std::u16string& x, const std::u16string& y, bool descending) {
  // std::u16string compares by code unit, a prefix first: the ordinal order wanted here.
  return descending ? x < y : x > y;
}

void sortStrings(StrList& table, bool descending, std::optional<std::int32_t> lastIndex) {
  // The first argument is a count, hence the plus one: a last index of 4 sorts five elements, and
  // -1 sorts none.
  shellSort<std::u16string>(
      lastIndex.value_or(table.upperBound()) + 1,
      [&](std::int64_t i) -> std::u16string& { return table[static_cast<std::int32_t>(i)]; },
      [&](const std::u16string& x, const std::u16string& t) {
        return comesAfter(x, t, descending);
      });
}

void strListToList(const StrList& list, ListBox& box) {
  box.clear();
  for (std::int32_t i = 0; i <= list.lastIndex(); ++i) box.addItem(list[i]);
}

}  // namespace twinnow
