#include "support/memory_controls.h"

#include <gtest/gtest.h>

namespace twinnow {
namespace {

TEST(MemoryListBoxTest, RemovingALineKeepsTheSelectionOnItsLine) {
  MemoryListBox list;
  int changes = 0;
  list.onSelectionChange = [&] { ++changes; };
  for (const char16_t* text : {u"a", u"b", u"c", u"d"}) list.addItem(text);
  EXPECT_EQ(list.newIndex(), 3);

  list.setListIndex(2);
  EXPECT_EQ(changes, 1);
  list.removeItem(0);  // before the selection: it moves up with its line
  EXPECT_EQ(list.listIndex(), 1);
  EXPECT_EQ(list.text(list.listIndex()), u"c");
  list.removeItem(2);  // after it: unchanged
  EXPECT_EQ(list.listIndex(), 1);
  EXPECT_EQ(list.newIndex(), 1);
  list.removeItem(1);  // the selected line itself: nothing selected
  EXPECT_EQ(list.listIndex(), -1);

  list.setListIndex(5);  // out of range selects nothing
  EXPECT_EQ(list.listIndex(), -1);
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace twinnow
