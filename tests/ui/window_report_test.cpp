// The window's title says what a finished run or wipe did; the entry field keeps the texts it
// has always carried.

#include "ui/window_report.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

// Drives an in-memory window over files in a temporary folder: SetUp loads the form, notes its
// title and lays out the files; the tests then click buttons and read the title back.
class WindowReportTest : public ::testing::Test {
 protected:
  WindowReportTest() : ui(systemPlatform()) {}
  void SetUp() override {
    ASSERT_TRUE(ui.window.formLoad());
    start = ui.frame.title();
    // Two sets of 4 and 5 bytes, and a zero-byte file.
    for (const char* name : {"a/p", "b/q", "b/r"}) dir.writeFile(name, "same");
    for (const char* name : {"a/s", "b/t"}) dir.writeFile(name, "other");
    dir.writeFile("a/z", "");
  }
  void run() {
    ui.setFolders({u16(dir.path() / "a"), u16(dir.path() / "b")});
    ui.click("btRun");
  }
  void answerYes(const char* button) {
    ui.services.boxAnswers = {kIdYes};
    ui.click(button);
  }

  TempDir dir;
  MemoryWindow ui;
  // Taken after formLoad and before any run; clearing the log must bring this title back.
  std::u16string start;
};

TEST_F(WindowReportTest, TheTitleSaysWhatTheRunAndEachWipeDid) {
  struct Step {
    const char* what;
    std::function<void()> act;
    std::u16string title;
  };
  // The steps build on the files the earlier ones leave. The first title counts 4 + 4 B for the
  // two extra copies of "same" and 5 B for that of "other", 13 B in all; the empty file adds no
  // set.
  const Step steps[] = {
      {"run", [&] { run(); }, u"Twinnow - 2 sets, 3 duplicates, 13 B in duplicates"},
      {"wipe duplicates, one edited meanwhile",
       [&] {
         // Same length, other content: b/q no longer equals its set, so it is kept and the wipe
         // frees 4 + 5 = 9 B.
         dir.writeFile("b/q", "SAME");
         answerYes("btWipeIdent");
       },
       u"Twinnow - wiped 2 files, 9 B freed; kept 1"},
      {"wipe zero-byte files", [&] { answerYes("btWipeZero"); },
       u"Twinnow - wiped 1 file, 0 B freed"},
      {"run again", [&] { run(); }, u"Twinnow - no duplicates found"},
      {"clear log", [&] { answerYes("btClearLog"); }, start},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(ui.frame.title(), step.title) << step.what;
  }
  // The confirmations that name the window keep its start title.
  EXPECT_EQ(ui.services.boxes.back().prompt, u"Clear and delete log?");
  EXPECT_EQ(ui.services.boxes.back().title, start);
}

TEST_F(WindowReportTest, ACancelledOrStoppedRunSaysSoAndItsTextGoesWhenAWipeStarts) {
  struct Case {
    const char* name;
    bool cancel;
    std::int32_t cap;
    std::u16string title;
    std::u16string wiped;
  };
  // The order matters: the cancelled case wipes nothing, so the second one still starts from all
  // the files.
  const Case cases[] = {
      {"cancelled", true, 32767, u"Twinnow - cancelled: no duplicates found",
       u"Twinnow - wiped 0 files, 0 B freed"},
      {"list full", false, 3, u"Twinnow - stopped: 1 set, 2 duplicates, 8 B in duplicates",
       u"Twinnow - wiped 1 file, 4 B freed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.window.state().lListCap = c.cap;
    bool pressed = false;
    ui.services.onEvents = [&] {
      // Cancels once, at the first event that finds the listing under way; `pressed` keeps later
      // events from pressing again.
      if (c.cancel && !pressed && ui.textBox("txDir").text().starts_with(u"listing files")) {
        pressed = true;
        ui.window.btCancel_Click();
      }
    };
    run();
    ui.services.onEvents = nullptr;
    EXPECT_EQ(ui.frame.title(), c.title);
    const std::u16string report = ui.textBox("txDir").text();
    // An empty report would match the field once it is cleared, and the check during the wipe
    // would then prove nothing.
    ASSERT_FALSE(report.empty());
    // The run's text tells of the run: the wipe neither shows it nor gives it back.
    bool shownDuringWipe = false;
    ui.services.onEvents = [&] {
      shownDuringWipe = shownDuringWipe || ui.textBox("txDir").text() == report;
    };
    answerYes("btWipeIdent");
    ui.services.onEvents = nullptr;
    EXPECT_FALSE(shownDuringWipe) << utf16ToUtf8(report);
    EXPECT_EQ(ui.textBox("txDir").text(), u"");
    EXPECT_EQ(ui.frame.title(), c.wiped);
  }
}

}  // namespace
}  // namespace twinnow::testing
