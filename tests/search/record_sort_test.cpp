#include "search/record_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twinnow {
namespace {

tFileRec rec(std::uint64_t size, std::u16string path = {}, std::u16string hash = {}) {
  return tFileRec{static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size >> 32),
                  std::move(path), std::move(hash), 0, {}};
}

std::vector<std::u16string> paths(const std::vector<tFileRec>& table) {
  std::vector<std::u16string> result;
  for (const auto& r : table) result.push_back(r.sPath);
  return result;
}

TEST(IsLargerTest, ComparesHalvesAsUnsigned) {
  struct Case {
    std::uint64_t a, b;
    bool larger;
  };
  const Case cases[] = {
      {1, 0, true},
      {0, 1, false},
      {5, 5, false},
      {0x80000000u, 0x7FFFFFFFu, true},  // low half with its top bit set is not negative
      {0xFFFFFFFFu, 1, true},
      {0x100000000ull, 0xFFFFFFFFu, true},  // 4 GiB: high half 1, low half 0
      {0xFFFFFFFFu, 0x100000000ull, false},
      {0x100000001ull, 0x100000000ull, true},
      {0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isLarger64(rec(c.a), rec(c.b)), c.larger) << c.a << " vs " << c.b;
  }
  EXPECT_TRUE(isLargerU32(0xFFFFFFFFu, 0x7FFFFFFFu));
  EXPECT_FALSE(isLargerU32(0x7FFFFFFFu, 0x80000000u));
}

TEST(RecordSortTest, SortBySizeIsAscendingUnsigned64) {
  std::vector<tFileRec> table = {rec(0x100000000ull, u"4g"), rec(3, u"3"),
                                 rec(0xFFFFFFFFu, u"max"),   rec(1, u"1"),
                                 rec(0x80000000u, u"2g"),    rec(2, u"2")};
  sortBySize(table, 0, 5);
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"1", u"2", u"3", u"2g", u"max", u"4g"}));
}

// Equal sizes are left in the order the gaps give them, which decides the order of "x" lines:
// with five records the gap 4 moves the last one in front of its equals.
TEST(RecordSortTest, SortBySizeFollowsKnuthGapsAmongEqualSizes) {
  std::vector<tFileRec> table = {rec(2, u"big"), rec(1, u"a"), rec(1, u"b"), rec(1, u"c"),
                                 rec(1, u"d")};
  sortBySize(table, 0, 4);
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"d", u"a", u"b", u"c", u"big"}));
}

TEST(RecordSortTest, SortByHashIsDescendingAndByPathAscending) {
  std::vector<tFileRec> table = {rec(1, u"p", u"b"), rec(1, u"q", u"ba"), rec(1, u"r", u"A"),
                                 rec(1, u"s", u"\xFF01"), rec(1, u"t", u"a")};
  sortByHash(table, 0, 4);
  // Ordinal: a text that begins another is the smaller; capitals before small letters.
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"s", u"q", u"p", u"t", u"r"}));

  sortByPath(table, 0, 4);
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"p", u"q", u"r", u"s", u"t"}));

  std::vector<tFileRec> cased = {rec(1, u"b"), rec(1, u"B"), rec(1, u"ab"), rec(1, u"a")};
  sortByPath(cased, 0, 3);
  EXPECT_EQ(paths(cased), (std::vector<std::u16string>{u"B", u"a", u"ab", u"b"}));
}

TEST(RecordSortTest, SortsOnlyTheRangeAndManyRecords) {
  std::vector<tFileRec> table;
  for (int i = 0; i < 200; ++i) table.push_back(rec((i * 7919) % 200 + 1, u"", u""));
  table.front() = rec(1000, u"before");
  table.back() = rec(0, u"after");
  sortBySize(table, 1, 198);
  EXPECT_EQ(table.front().sPath, u"before");
  EXPECT_EQ(table.back().sPath, u"after");
  for (int i = 1; i < 198; ++i) EXPECT_FALSE(isLarger64(table[i], table[i + 1])) << i;

  std::vector<tFileRec> one = {rec(5, u"x")};
  sortBySize(one, 0, 0);
  sortBySize(one, 0, -1);  // an empty range
  EXPECT_EQ(one[0].sPath, u"x");
}

}  // namespace
}  // namespace twinnow
