#include "search/emit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "search_fixture.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

using EmitTest = SearchFixture;

TEST_F(EmitTest, LinesGoToTheListAndToTheLogWithCrLf) {
  emitLine(ctx, u">", u"/a/b", 7);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "log.txt"));

  ctx.state.sLogPath = at("log.txt");
  emitLine(ctx, u" ", u"/a/c", 8);
  emitLine(ctx, u"x", u"/a/d", 9);
  EXPECT_FALSE(slot.isOpen());
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), " /a/c\r\nx/a/d\r\n");
  ASSERT_EQ(window.output.listCount(), 3);
  EXPECT_EQ(window.output.text(0), u">/a/b");
  EXPECT_EQ(window.output.itemData(2), 9);
  // emitLine never selects.
  EXPECT_EQ(window.output.listIndex(), -1);
}

TEST_F(EmitTest, AFileLeftInTheSlotIsClosedWithoutCostingALine) {
  write("left.lst", "entry\r\n");
  ASSERT_TRUE(slot.openRead(at("left.lst")));
  ctx.state.sLogPath = at("log.txt");
  emitLine(ctx, u">", u"/one", 0);
  EXPECT_FALSE(slot.isOpen());
  emitLine(ctx, u" ", u"/two", 1);
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), ">/one\r\n /two\r\n");
  EXPECT_EQ(window.output.listCount(), 2);
  EXPECT_TRUE(window.logFailures.empty());
}

// A log that cannot be opened, or that fails part-way (a full disk): the window is told once,
// logging stops, and every line still reaches the list.
TEST_F(EmitTest, LogFailureIsReportedOnceAndTheListGoesOn) {
  struct Case {
    const char* name;
    std::string logFile;
    int writesBeforeFailure;  // -1: never fails
    std::string logged;
  };
  const Case cases[] = {
      {"missing folder", "missing/log.txt", -1, ""},
      {"disk full after one line", "log.txt", 1, ">/1\r\n"},
      {"disk full at once", "log.txt", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.output.clear();
    window.logFailures.clear();
    std::filesystem::remove(tmp.path() / "log.txt");
    platform.failWritesAfter(c.writesBeforeFailure);
    ctx.state.sLogPath = at(c.logFile);
    for (int i = 1; i <= 3; ++i)
      emitLine(ctx, u">", std::u16string(u"/").append(u16(std::to_string(i))), i);

    EXPECT_EQ(window.output.listCount(), 3);
    EXPECT_EQ(window.logFailures, std::vector<std::u16string>{at(c.logFile)});
    EXPECT_TRUE(ctx.state.sLogPath.empty());
    EXPECT_FALSE(slot.isOpen());
    EXPECT_EQ(fileContent(tmp.path() / c.logFile), c.logged);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "missing"));
  }
}

TEST_F(EmitTest, FullListCancelsTheRunButStillLogs) {
  ctx.state.lListCap = 2;
  ctx.state.sLogPath = at("log.txt");
  window.enableButton(false);
  emitLine(ctx, u">", u"/1", 0);
  emitLine(ctx, u" ", u"/2", 1);
  EXPECT_FALSE(ctx.state.bCancel);
  emitLine(ctx, u" ", u"/3", 2);

  emitLine(ctx, u" ", u"/4", 3);

  EXPECT_EQ(window.output.listCount(), 2);
  EXPECT_TRUE(ctx.state.listFull);
  EXPECT_EQ(ctx.state.linesPastFullList, 2);
  EXPECT_TRUE(ctx.state.bCancel);
  EXPECT_FALSE(window.btCancel.enabled());
  EXPECT_EQ(window.statusTexts,
            (std::vector<std::u16string>{u"cancel...", u"cancel (over 32767 elements)..."}));
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), ">/1\r\n /2\r\n /3\r\n /4\r\n");
}

}  // namespace
}  // namespace twinnow::testing
