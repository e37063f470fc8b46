#include "search/emit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_fixture.h"
#include "search/search.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// emitLine within a run's context, as the walk and the grouping call it.
class EmitTest : public EngineFixture {
 protected:
  SearchResult filled;
  SearchContext ctx{fs, slot, md5, request, observer, filled};
};

TEST_F(EmitTest, LinesGoToTheLogWithCrLfThenToTheObserver) {
  emitLine(ctx, u'>', u"/a/b", 7);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "log.txt"));

  ctx.logPath = at("log.txt");
  emitLine(ctx, u' ', u"/a/c", 8);
  emitLine(ctx, u'x', u"/a/d", 9);
  EXPECT_FALSE(slot.isOpen());
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), " /a/c\r\nx/a/d\r\n");
  EXPECT_EQ(observer.events,
            (std::vector<std::u16string>{u"line >/a/b #7", u"line  /a/c #8", u"line x/a/d #9"}));
}

TEST_F(EmitTest, AFileLeftInTheSlotIsClosedWithoutCostingALine) {
  write("left.lst", "entry\r\n");
  ASSERT_TRUE(slot.openRead(at("left.lst")));
  ctx.logPath = at("log.txt");
  emitLine(ctx, u'>', u"/one", 0);
  EXPECT_FALSE(slot.isOpen());
  emitLine(ctx, u' ', u"/two", 1);
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), ">/one\r\n /two\r\n");
  EXPECT_EQ(observer.lines.size(), 2u);
  EXPECT_TRUE(observer.eventsOf(u"log failed").empty());
}

// A log that cannot be opened, or that fails part-way (a full disk): the observer is told
// once, before the line, with the system's failure; logging stops, and every line still
// reaches the observer.
TEST_F(EmitTest, LogFailureIsReportedOnceAndTheLinesGoOn) {
  struct Case {
    const char* name;
    std::string logFile;
    int writesBeforeFailure;  // -1: never fails
    std::string logged;
    std::size_t failedBefore;  // the line whose event the failure comes before
    std::uint32_t failure;     // 0: not found, as the system words it
  };
  const Case cases[] = {
      {"missing folder", "missing/log.txt", -1, "", 0, 0},
      {"disk full after one line", "log.txt", 1, ">/1\r\n", 1, kErrorDiskFull},
      {"disk full at once", "log.txt", 0, "", 0, kErrorDiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer = RecordingObserver{};
    std::filesystem::remove(tmp.path() / "log.txt");
    platform.failWritesAfter(c.writesBeforeFailure);
    ctx.logPath = at(c.logFile);
    for (int i = 1; i <= 3; ++i)
      emitLine(ctx, u'>', std::u16string(u"/").append(u16(std::to_string(i))), i);

    EXPECT_EQ(observer.lines.size(), 3u);
    EXPECT_EQ(observer.eventsOf(u"log failed"),
              std::vector<std::u16string>{u"log failed " + at(c.logFile)});
    EXPECT_EQ(observer.events[c.failedBefore], u"log failed " + at(c.logFile));
    EXPECT_FALSE(observer.logFailure.ok());
    if (c.failure != 0) {
      EXPECT_EQ(observer.logFailure.code(), c.failure);
    }
    EXPECT_TRUE(ctx.logPath.empty());
    EXPECT_FALSE(slot.isOpen());
    EXPECT_EQ(fileContent(tmp.path() / c.logFile), c.logged);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "missing"));
  }
}

}  // namespace
}  // namespace twinnow::testing
