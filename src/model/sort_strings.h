#ifndef TWINNOW_MODEL_SORT_STRINGS_H_
#define TWINNOW_MODEL_SORT_STRINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/str_list.h"

namespace twinnow {

// True when x must stand after y: ascending when x is greater, descending when x is smaller.
// Ordinal by UTF-16 code unit; a prefix is the smaller text; equal texts give false.
bool comesAfter(const std::u16string& x, const std::u16string& y, bool descending);

// Shell sort (Knuth's gaps) of elements 0 to `lastIndex` (the table's upper bound when absent),
// in place. Equal texts are never exchanged.
void sortStrings(StrList& table, bool descending,
                 std::optional<std::int32_t> lastIndex = std::nullopt);
// The same sort over every text of `texts`.
void sortStrings(std::vector<std::u16string>& texts, bool descending);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_SORT_STRINGS_H_
