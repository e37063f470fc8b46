#ifndef TWINNOW_UI_SORT_STRINGS_H_
#define TWINNOW_UI_SORT_STRINGS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "ui/toolkit.h"
#include "util/str_list.h"

namespace twinnow {

// True when x must stand after y: ascending when x is greater, descending when x is smaller.
// Ordinal by UTF-16 code unit; a prefix is the smaller text; equal texts give false.
bool comesAfter(const std::u16string& x, const std::u16string& y, bool descending);

// Shell sort (Knuth's gaps) of elements 0 to `lastIndex` (the table's upper bound when absent),
// in place. Equal texts are never exchanged.
void sortStrings(StrList& table, bool descending,
                 std::optional<std::int32_t> lastIndex = std::nullopt);

// Empties the list box, then appends the elements 0 to the list's last index in order.
void strListToList(const StrList& list, ListBox& box);

}  // namespace twinnow

#endif  // TWINNOW_UI_SORT_STRINGS_H_
