#include "search/record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "search/worker_pool.h"
#include "util/shell_sort.h"

namespace twinnow {
namespace {

FileRecord rec(std::uint64_t size, std::u16string path = {}, std::u16string hash = {}) {
  return FileRecord{size, std::move(path), std::move(hash), 0, {}};
}

std::vector<std::u16string> paths(const RecordTable& table) {
  std::vector<std::u16string> result;
  for (std::size_t i = 0; i < table.size(); ++i) result.push_back(table[i].path.text());
  return result;
}

TEST(RecordSortTest, SortBySizeIsAscendingUnsigned64) {
  // The sizes catch narrowed or signed comparisons: 0x100000000 cut to 32 bits would be 0 and come
  // first, and 0x80000000 taken as signed would be negative.
  RecordTable table = {rec(0x100000000ull, u"4g"), rec(3, u"3"),
                       rec(0xFFFFFFFFu, u"max"),   rec(1, u"1"),
                       rec(0x80000000u, u"2g"),    rec(2, u"2")};
  sortBySize(table, 0, 5);
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"1", u"2", u"3", u"2g", u"max", u"4g"}));
}

// Equal sizes are left in the order the gaps give them, which decides the order of "x" lines:
// with five records the gap 4 moves the last one in front of its equals.
TEST(RecordSortTest, SortBySizeFollowsKnuthGapsAmongEqualSizes) {
  // Gap 4 compares only indexes 0 and 4, so "big" and "d" change places: d, a, b, c, big. The gap
  // 1 pass then finds nothing to move. A stable sort would give a, b, c, d, big instead.
  RecordTable table = {rec(2, u"big"), rec(1, u"a"), rec(1, u"b"), rec(1, u"c"), rec(1, u"d")};
  sortBySize(table, 0, 4);
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"d", u"a", u"b", u"c", u"big"}));
}

TEST(RecordSortTest, SortByHashIsDescendingAndByPathAscending) {
  // U+FF01 must come out on top in descending order, which holds only if whole 16-bit units are
  // compared; its low byte alone is 01.
  RecordTable table = {rec(1, u"p", u"b"), rec(1, u"q", u"ba"), rec(1, u"r", u"A"),
                       rec(1, u"s", u"\xFF01"), rec(1, u"t", u"a")};
  sortByHash(table, 0, 4);
  // Ordinal: a text that begins another is the smaller; capitals before small letters.
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"s", u"q", u"p", u"t", u"r"}));

  sortByPath(table, 0, 4);
  EXPECT_EQ(paths(table), (std::vector<std::u16string>{u"p", u"q", u"r", u"s", u"t"}));

  RecordTable cased = {rec(1, u"b"), rec(1, u"B"), rec(1, u"ab"), rec(1, u"a")};
  sortByPath(cased, 0, 3);
  EXPECT_EQ(paths(cased), (std::vector<std::u16string>{u"B", u"a", u"ab", u"b"}));
}

TEST(RecordSortTest, SortsOnlyTheRangeAndManyRecords) {
  RecordTable table(200);
  // 7919 and 200 share no factor, so the sizes are distinct and well mixed.
  for (int i = 0; i < 200; ++i) table[i] = rec((i * 7919) % 200 + 1, u"", u"");
  // Largest in front and smallest behind: either record would move if the sort reached past
  // 1..198.
  table[0] = rec(1000, u"before");
  table[199] = rec(0, u"after");
  sortBySize(table, 1, 198);
  EXPECT_EQ(table[0].path, u"before");
  EXPECT_EQ(table[199].path, u"after");
  for (int i = 1; i < 198; ++i) EXPECT_LE(table[i].size, table[i + 1].size) << i;

  RecordTable one = {rec(5, u"x")};
  sortBySize(one, 0, 0);
  // The indexes are signed so that last may be first - 1.
  sortBySize(one, 0, -1);  // an empty range
  EXPECT_EQ(one[0].path, u"x");
}

// The sorts move keys and then the records: they must leave them exactly where sorting the
// records themselves leaves them. For sizes that is the shell sort on one thread, equal sizes
// included, since the "x" lines follow that order; texts sort stably.
TEST(RecordSortTest, SortsThroughKeysMoveRecordsAsSortingThemWould) {
  using Sort = void (*)(RecordTable&, std::int32_t, std::int32_t);
  using Expect = void (*)(std::vector<FileRecord>&);
  struct Case {
    const char* name;
    Sort sort;
    Expect expect;
  };
  const Expect shellSortBySize = [](std::vector<FileRecord>& records) {
    shellSort<FileRecord>(
        static_cast<std::int64_t>(records.size()),
        [&](std::int64_t i) -> FileRecord& { return records[static_cast<std::size_t>(i)]; },
        [](const FileRecord& r, const FileRecord& t) { return r.size > t.size; });
  };
  const Case cases[] = {
      {"size",
       [](RecordTable& table, std::int32_t first, std::int32_t last) {
         sortBySize(table, first, last);
       },
       shellSortBySize},
      // A range large enough that the passes of large gaps go to the workers.
      {"size on workers",
       [](RecordTable& table, std::int32_t first, std::int32_t last) {
         WorkerPool pool(4);
         sortBySize(table, first, last, &pool);
       },
       shellSortBySize},
      {"hash", sortByHash,
       [](std::vector<FileRecord>& records) {
         std::stable_sort(records.begin(), records.end(),
                          [](const FileRecord& a, const FileRecord& b) { return a.hash > b.hash; });
       }},
      {"path", sortByPath,
       [](std::vector<FileRecord>& records) {
         std::stable_sort(
             records.begin(), records.end(),
             [](const FileRecord& a, const FileRecord& b) { return a.path.compare(b.path) < 0; });
       }},
  };
  const HashText shared[] = {u"alone.12", u"b", u"FILE NOT FOUND.7", u"\xFF01"};
  for (const Case& c : cases) {
    std::mt19937 random(7);
    for (const int count : {2, 3, 40, 3001, 70001}) {
      RecordTable table(static_cast<std::size_t>(count) + 2);
      std::vector<FileRecord> expected;
      for (int i = 0; i < count; ++i) {
        const std::uint64_t size = random() % 6 == 0 ? 0x100000000ull + random() % 3 : random() % 9;
        std::u16string path(static_cast<std::size_t>(i / 50) + 1, u'.');
        path.front() = static_cast<char16_t>(u'A' + i % 50);
        table[i + 1] = rec(size, path);
        // Numbered texts, some of them spelt alike by shared ones, and equal shared texts.
        const auto n = static_cast<std::int32_t>(random() % 40);
        switch (random() % 3) {
          case 0:
            table[i + 1].hash = HashText::alone(n);
            break;
          case 1:
            table[i + 1].hash = HashText::failure(n);
            break;
          default:
            table[i + 1].hash = shared[random() % 4];
        }
        expected.push_back(table[i + 1]);
      }
      c.expect(expected);
      c.sort(table, 1, count);
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(table[i + 1].path, expected[i].path) << c.name << " " << count << " at " << i;
        ASSERT_EQ(table[i + 1].hash, expected[i].hash) << c.name << " " << count << " at " << i;
      }
      EXPECT_TRUE(table[0].path.empty());
      EXPECT_TRUE(table[count + 1].path.empty());
    }
  }
}

TEST(RecordTableTest, GrowsAndShrinksAcrossBlocksKeepingRecords) {
  const std::size_t block = RecordTable::kBlockLength;
  RecordTable table(3);
  table[2] = rec(1, u"two");
  table.resize(2 * block + 5);
  // The fifth record of the third block, so the growth had to add two blocks to the first.
  table[2 * block + 4] = rec(2, u"end");
  EXPECT_EQ(table.size(), 2 * block + 5);
  EXPECT_EQ(table[2].path, u"two");
  EXPECT_TRUE(table[block].path.empty());
  EXPECT_EQ(table.at(2 * block + 4).path, u"end");
  EXPECT_THROW(table.at(2 * block + 5), std::out_of_range);

  // Records dropped by a shrink come back empty.
  table.resize(block + 1);
  table.resize(2 * block + 5);
  EXPECT_EQ(table[2].path, u"two");
  EXPECT_TRUE(table[2 * block + 4].path.empty());

  // Replaces the contents whatever the earlier size; with a count of 0 it empties the table.
  table.assign(4, rec(3, u"same"));
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table[3].path, u"same");
  table.assign(0, FileRecord{});
  EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace twinnow
