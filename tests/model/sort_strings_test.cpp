/*
 * Checks the order that comesAfter defines and that sortStrings applies to a StrList, ascending
 * and, with the flag true, descending. The expected order comes from std::sort on a plain vector,
 * so the two sorts are judged independently.
 */
#include "model/sort_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "util/str_list.h"

namespace twinnow {
namespace {

using Lines = std::vector<std::u16string>;

TEST(SortStringsTest, OrdersByCodeUnitBothWays) {
  EXPECT_TRUE(comesAfter(u"b", u"a", false));
  EXPECT_FALSE(comesAfter(u"a", u"a", false));
  EXPECT_FALSE(comesAfter(u"a", u"a", true));
  EXPECT_TRUE(comesAfter(u"ab", u"a", false));  // a prefix is smaller
  // Descending reverses the test: "B" is the smaller of the two, so it belongs after "a".
  EXPECT_TRUE(comesAfter(u"B", u"a", true));    // "B" (U+0042) before "a"
  EXPECT_TRUE(comesAfter(u"\u00e9", u"z", false));

  // Enough elements for several gaps (13, 4, 1).
  StrList list;
  const Lines input = {u"m", u"c", u"x", u"a", u"q", u"b", u"z", u"k", u"e", u"d",
                       u"y", u"f", u"w", u"g", u"v", u"h", u"u", u"i", u"t", u"j"};
  for (const auto& text : input) list.append(text);
  sortStrings(list, false, list.lastIndex());
  Lines sorted = input;
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t i = 0; i <= list.lastIndex(); ++i) EXPECT_EQ(list[i], sorted[i]);
  sortStrings(list, true, list.lastIndex());
  // The twenty texts differ, so descending is the exact mirror: index 0 must hold sorted[19].
  for (std::int32_t i = 0; i <= list.lastIndex(); ++i) {
    EXPECT_EQ(list[i], sorted[sorted.size() - 1 - i]);
  }

  // Only elements up to the given last index are sorted.
  StrList partial;
  for (const auto& text : {u"c", u"b", u"a"}) partial.append(text);
  // The last index is inclusive: 1 sorts "c" and "b" and leaves "a" in place, though it is the
  // smallest.
  sortStrings(partial, false, 1);
  EXPECT_EQ(partial[0], u"b");
  EXPECT_EQ(partial[1], u"c");
  EXPECT_EQ(partial[2], u"a");
}

}  // namespace
}  // namespace twinnow
