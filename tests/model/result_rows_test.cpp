#include "model/result_rows.h"

#include <gtest/gtest.h>

namespace twinnow::testing {
namespace {

using enum RecordKind;

// Rows of zero-byte files 3 and 1, then files 2, 0 and 5: what each question finds, and what
// is left after lines are removed in one pass.
TEST(ResultRowsTest, RowsFollowTheLinesTheyShow) {
  const auto shown = [] {
    ResultRows rows;
    rows.add(kEmpty, 3);
    rows.add(kEmpty, 1);
    rows.add(kFile, 2);
    rows.add(kFile, 0);
    rows.add(kFile, 5);
    return rows;
  };
  const ResultRows rows = shown();
  EXPECT_EQ(rows.leadingEmpty(), 2);
  EXPECT_EQ(rows.rowOf(kFile, 0), 3);
  EXPECT_EQ(rows.rowOf(kEmpty, 1), 1);
  EXPECT_EQ(rows.rowOf(kFile, 1), -1) << "a record of the other table";
  EXPECT_EQ(rows.at(5).record, -1);
  EXPECT_EQ(rows.at(-1).record, -1);

  struct Case {
    const char* name;
    std::vector<std::int32_t> removed;  // ascending
    std::vector<std::int32_t> left;     // records, in order
    std::int32_t leadingEmpty;
  };
  const Case cases[] = {
      {"none", {}, {3, 1, 2, 0, 5}, 2},
      {"first and last", {0, 4}, {1, 2, 0}, 1},
      {"every zero-byte file", {0, 1}, {2, 0, 5}, 0},
      {"all", {0, 1, 2, 3, 4}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultRows left = shown();
    left.remove(c.removed);
    std::vector<std::int32_t> records;
    for (std::int32_t i = 0; i < left.size(); ++i) records.push_back(left.at(i).record);
    EXPECT_EQ(records, c.left);
    EXPECT_EQ(left.leadingEmpty(), c.leadingEmpty);
  }
}

}  // namespace
}  // namespace twinnow::testing
