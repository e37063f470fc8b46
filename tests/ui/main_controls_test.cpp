#include "ui/main_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace twinnow {
namespace {

// What every toolkit building the window from the table relies on.
TEST(MainControlsTest, RowsAreUniqueAndEveryButtonHasAHandler) {
  std::set<std::string_view> names;
  std::set<int> switchOrders;
  for (const ControlRow& row : mainControls()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(controlIndex(row.name), names.size() - 1) << row.name;
    if (row.switchOrder > 0) {
      EXPECT_TRUE(switchOrders.insert(row.switchOrder).second) << row.name;
    }
    EXPECT_EQ(row.switchOrder == 0, row.enabled == Enabled::kAlways) << row.name;
    if (row.kind == ControlKind::kButton) {
      EXPECT_NE(row.click.command, nullptr) << row.name;
    }
    if (row.kind != ControlKind::kListBox) {
      EXPECT_EQ(row.doubleClick.command, nullptr) << row.name;
    }
  }
  // The Run button is switched before Cancel, which follows its new state.
  EXPECT_LT(mainControls()[controlIndex("btRun")].switchOrder,
            mainControls()[controlIndex("btCancel")].switchOrder);
}

}  // namespace
}  // namespace twinnow
