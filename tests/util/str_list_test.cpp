/*
 * Pins down how the string list sizes its storage: when it grows, when it gives slots back and
 * what its two bounds report. The last index counts the entries in use and the upper bound the
 * slots held, both from zero, so an empty list has last index -1 but still owns slots. The tests
 * set small growth steps so that a few appends cross a boundary.
 */
#include "util/str_list.h"

#include <gtest/gtest.h>

namespace twinnow {
namespace {

// The growth step is process-wide: each test leaves it as it found it.
class StrListTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = strListGrowStep(); }
  void TearDown() override { setStrListGrowStep(saved_); }

 private:
  std::int32_t saved_ = 0;
};

// Values under 4 fall back to 32, and a new list starts with one step of slots: a step of 5 gives
// the bound 4.
TEST_F(StrListTest, GrowStepBelowFourIsThirtyTwo) {
  const struct {
    std::int32_t set;
    std::int32_t expected;
  } cases[] = {{-5, 32}, {0, 32}, {3, 32}, {4, 4}, {5, 5}, {128, 128}, {65535, 65535}};
  for (const auto& c : cases) {
    setStrListGrowStep(c.set);
    EXPECT_EQ(strListGrowStep(), c.expected) << c.set;
    StrList list;
    EXPECT_EQ(list.upperBound(), c.expected - 1) << c.set;
  }
}

// Nine appends at step 4 take the bound to 11. Clearing under step 5 must then give the bound 4,
// not the 3 of the step the list was made with.
TEST_F(StrListTest, ClearGivesOneStepOfEmptySlots) {
  setStrListGrowStep(4);
  StrList list;
  for (int i = 0; i < 9; ++i) list.append(u"x");
  setStrListGrowStep(5);  // every list reads the current step
  list.clear();
  EXPECT_EQ(list.lastIndex(), -1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.upperBound(), 4);
  for (std::int32_t i = 0; i <= list.upperBound(); ++i) EXPECT_TRUE(list[i].empty());
}

TEST_F(StrListTest, AppendGrowsByOneStepWhenFull) {
  setStrListGrowStep(4);
  StrList list;
  for (int i = 0; i < 4; ++i) list.append(std::u16string(1, static_cast<char16_t>(u'a' + i)));
  EXPECT_EQ(list.lastIndex(), 3);
  EXPECT_EQ(list.upperBound(), 3);
  list.append(u"e");
  EXPECT_EQ(list.lastIndex(), 4);
  EXPECT_EQ(list.upperBound(), 7);
  for (std::int32_t i = 0; i <= list.lastIndex(); ++i) {
    EXPECT_EQ(list[i], std::u16string(1, static_cast<char16_t>(u'a' + i)));
  }
}

TEST_F(StrListTest, TakeLastReturnsInReverseThenEmptyText) {
  setStrListGrowStep(4);
  StrList list;
  list.append(u"one");
  list.append(u"two");
  EXPECT_EQ(list.takeLast(), u"two");
  EXPECT_EQ(list.takeLast(), u"one");
  EXPECT_EQ(list.lastIndex(), -1);
  // Taking from an empty list must leave the last index at -1; if it sank lower, the next append
  // would miss slot 0.
  EXPECT_EQ(list.takeLast(), u"");
  EXPECT_EQ(list.lastIndex(), -1);
  // A taken slot does not come back on the next append.
  list.append(u"");
  EXPECT_EQ(list[0], u"");
}

TEST_F(StrListTest, TakeLastShrinksWhenAWholeStepIsSpare) {
  setStrListGrowStep(4);
  StrList list;
  for (int i = 0; i < 9; ++i) list.append(u"x");  // last 8, bound 11
  ASSERT_EQ(list.upperBound(), 11);
  list.takeLast();  // 3 spare before: no shrink
  EXPECT_EQ(list.upperBound(), 11);
  EXPECT_EQ(list.lastIndex(), 7);
  list.takeLast();  // 4 spare before: shrink to index 7, then take
  EXPECT_EQ(list.upperBound(), 7);
  EXPECT_EQ(list.lastIndex(), 6);
  // The spare slots before these calls are 1, 2 and 3, all less than the step, so the bound stays
  // at 7. The next call finds 7 - 3 = 4 spare and shrinks to 3 before it takes.
  for (int i = 0; i < 3; ++i) list.takeLast();
  EXPECT_EQ(list.upperBound(), 7);
  EXPECT_EQ(list.lastIndex(), 3);
  list.takeLast();
  EXPECT_EQ(list.upperBound(), 3);
  EXPECT_EQ(list.lastIndex(), 2);
}

TEST_F(StrListTest, ShrinkToLastIndexOrOneSlot) {
  setStrListGrowStep(8);
  StrList list;
  list.append(u"a");
  list.append(u"b");
  list.shrink();
  EXPECT_EQ(list.upperBound(), 1);
  EXPECT_EQ(list[1], u"b");
  // Growth adds to the present bound and does not round to a multiple of the step: 1 + 8 = 9.
  list.append(u"c");  // full again: grows by one step
  EXPECT_EQ(list.upperBound(), 9);
  list.clear();
  // Shrinking an empty list keeps one slot, so the bound is 0 and not -1.
  list.shrink();
  EXPECT_EQ(list.upperBound(), 0);
  list.append(u"only");  // the one slot takes it
  EXPECT_EQ(list.upperBound(), 0);
  EXPECT_EQ(list[0], u"only");
}

}  // namespace
}  // namespace twinnow
