#include "model/live_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "search/engine_fixture.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// The live log in front of a recording observer, fed as a run feeds it.
class LiveLogTest : public EngineFixture {};

TEST_F(LiveLogTest, LinesGoToTheLogWithCrLfThenToTheObserver) {
  LiveLog none(fs.rules(), slot, u"", observer);
  none.line(u'>', u"/a/b", 7);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "log.txt"));

  LiveLog log(fs.rules(), slot, at("log.txt"), observer);
  log.line(u' ', u"/a/c", 8);
  EXPECT_FALSE(slot.isOpen());
  // Closed between lines: another program may move the log away, and the next line starts a
  // new one where it was.
  std::filesystem::rename(tmp.path() / "log.txt", tmp.path() / "moved.txt");
  log.line(u'x', u"/a/d", 9);
  EXPECT_FALSE(slot.isOpen());
  EXPECT_EQ(fileContent(tmp.path() / "moved.txt"), " /a/c\r\n");
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), "x/a/d\r\n");
  EXPECT_EQ(observer.events,
            (std::vector<std::u16string>{u"line >/a/b #7", u"line  /a/c #8", u"line x/a/d #9"}));
}

TEST_F(LiveLogTest, AFileLeftInTheSlotIsClosedWithoutCostingALine) {
  write("left.lst", "entry\r\n");
  ASSERT_TRUE(slot.openRead(at("left.lst")));
  LiveLog log(fs.rules(), slot, at("log.txt"), observer);
  log.line(u'>', u"/one", 0);
  EXPECT_FALSE(slot.isOpen());
  log.line(u' ', u"/two", 1);
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), ">/one\r\n /two\r\n");
  EXPECT_EQ(observer.lines.size(), 2u);
  EXPECT_TRUE(observer.eventsOf(u"log failed").empty());
}

// A log that cannot be opened, or that fails part-way (a full disk): the observer is told
// once, before the line, with the system's failure; logging stops, and every line still
// reaches the observer.
TEST_F(LiveLogTest, LogFailureIsReportedOnceAndTheLinesGoOn) {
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
    LiveLog log(fs.rules(), slot, at(c.logFile), observer);
    for (int i = 1; i <= 3; ++i)
      log.line(u'>', std::u16string(u"/").append(u16(std::to_string(i))), i);

    EXPECT_EQ(observer.lines.size(), 3u);
    EXPECT_EQ(observer.eventsOf(u"log failed"),
              std::vector<std::u16string>{u"log failed " + at(c.logFile)});
    EXPECT_EQ(observer.events[c.failedBefore], u"log failed " + at(c.logFile));
    EXPECT_FALSE(observer.logFailure.ok());
    if (c.failure != 0) {
      EXPECT_EQ(observer.logFailure.code(), c.failure);
    }
    EXPECT_TRUE(log.path().empty());
    EXPECT_FALSE(slot.isOpen());
    EXPECT_EQ(fileContent(tmp.path() / c.logFile), c.logged);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "missing"));
  }
}

// A run seen through the log tells its observer everything it tells without one, in the same
// order, and the log holds exactly the run's lines.
TEST_F(LiveLogTest, ARunThroughTheLogTellsTheObserverAllItWould) {
  for (const char* name : {"a/1", "b/2"}) write(name, "same");
  write("a/bad", "same");
  platform.failOpen(at("a/bad"));
  write("a/e", "");
  request.roots = {at("a"), at("b"), at("missing")};
  engine.run(request, observer);
  const std::vector<std::u16string> alone = observer.events;

  observer = RecordingObserver{};
  LiveLog log(fs.rules(), slot, at("log.txt"), observer);
  engine.run(request, log);
  EXPECT_EQ(observer.events, alone);
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), logOf(observer.lines));
  EXPECT_FALSE(observer.lines.empty());
}

}  // namespace
}  // namespace twinnow::testing
