/*
 * Exercises the main window's handlers without a toolkit: the controls live in memory, and message
 * boxes, dialogs, clock and event rounds are scripted or recorded. The start-up tests use a fake
 * platform, where the presence of the MD5 module decides whether the load succeeds; the others
 * first load the window over the real platform. A test prepares controls, state or files, raises a
 * click or calls a handler, and reads the outcome from the controls, the recorded boxes and the
 * window state. A run finishes before its click returns, so a test acts in the middle of one
 * through the event hook.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ui/list_files.h"
#include "ui/memory_window.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// Writes exactly 32 characters and no terminator, so the caller's buffer must hold at least that
// many.
void fakeDigest(const void*, std::uint32_t, char* digest) {
  for (int i = 0; i < 32; ++i) digest[i] = '0';
}

class StartUpTest : public ::testing::Test {
 protected:
  // The platform is declared before ui and so is built first, as ui is constructed over it. The
  // program's own path has to be set before formLoad, which takes the application path and CWD
  // from it.
  StartUpTest() : platform(2), ui(platform) {
    platform.setModuleFileName(u"C:\\Program Files\\Twinnow\\twinnow.exe");
  }
  // Left to each test to call before formLoad, which fails when the module is absent.
  void addModule() {
    platform.addModule(kMd5ModuleFileName, {{"MDStringFix", reinterpret_cast<void*>(&fakeDigest)}});
  }
  FakePlatform platform;
  MemoryWindow ui;
};

TEST_F(StartUpTest, SetsTitleLegendFilterAndEnvironment) {
  addModule();
  ASSERT_TRUE(ui.window.formLoad());
  EXPECT_EQ(ui.frame.title(), u"Twinnow v1.2.3 - https://example.org");
  EXPECT_EQ(ui.label("Label1").caption(),
            u"'>' orig, ' ' duplicate,\r\n'0' zero bytes, 'x' md5-error");
  EXPECT_EQ(ui.window.sFileFilter(), kFileFilter);
  // The application path keeps its trailing backslash, while CWD names the same folder without
  // one.
  EXPECT_EQ(ui.window.sAppPath(), u"C:\\Program Files\\Twinnow\\");
  ASSERT_NE(platform.env(u"CWD"), nullptr);
  EXPECT_EQ(*platform.env(u"CWD"), u"C:\\Program Files\\Twinnow");
  EXPECT_TRUE(ui.window.state().sLogPath.empty());
  EXPECT_TRUE(ui.services.boxes.empty());
}

TEST_F(StartUpTest, MissingModuleIsReportedAndStopsTheLoad) {
  ASSERT_FALSE(ui.window.formLoad());
  ASSERT_EQ(ui.services.boxes.size(), 1u);
  const std::string name = kMd5ModuleFileName;
  EXPECT_EQ(ui.services.boxes[0].prompt,
            u"I'm missing the file '" + std::u16string(name.begin(), name.end()) +
                u"' - Please copy it into my folder. I can't work without it - Thanks!");
  EXPECT_EQ(ui.services.boxes[0].style, 16);
  EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
}

// Start-up over the real platform: the module lies beside the test program.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() : ui(systemPlatform()) {}
  // A failed assertion here keeps the test body from running, so the tests below can rely on a
  // loaded window.
  void SetUp() override { ASSERT_TRUE(ui.window.formLoad()); }
  // The controls that go off together when a run starts and on again when it ends. btCancel is
  // left out because it switches the opposite way, and Label1 because it is not switched. The
  // pointers are owned by ui.
  std::vector<Control*> switched() {
    return {&ui.button("btDirBrowse"), &ui.button("btDirAdd"),   &ui.button("btDirRemove"),
            &ui.button("btDirUp"),     &ui.button("btDirDown"),  &ui.button("btDirSave"),
            &ui.button("btDirLoad"),   &ui.button("btDirClear"), &ui.button("btDirSort"),
            &ui.button("btDirRev"),    &ui.button("btSaveLog"),  &ui.checkBox("ckFastMd5"),
            &ui.button("btClearLog"),  &ui.button("btInclude"),  &ui.button("btExclude"),
            &ui.button("btWipeZero"),  &ui.checkBox("ckZero"),   &ui.button("btWipeIdent"),
            &ui.button("btRun"),       &ui.textBox("txDir"),     &ui.list("liDir"),
            &ui.list("liOutput")};
  }
  MemoryWindow ui;
};

TEST_F(WindowTest, BusyAndIdleSwitchEveryControlButTheLabel) {
  // Enabled beforehand, so that the check after enableButton(false) shows the label was left
  // alone.
  ui.label("Label1").setEnabled(true);
  ui.window.enableButton(false);
  for (Control* control : switched()) EXPECT_FALSE(control->enabled());
  EXPECT_TRUE(ui.button("btCancel").enabled());
  EXPECT_TRUE(ui.label("Label1").enabled());
  EXPECT_TRUE(ui.window.busy());

  ui.window.enableButton(true);
  for (Control* control : switched()) EXPECT_TRUE(control->enabled());
  EXPECT_FALSE(ui.button("btCancel").enabled());
  EXPECT_FALSE(ui.window.busy());
}

TEST_F(WindowTest, CancelDisablesItselfSetsTheFlagAndShowsAtOnce) {
  ui.window.enableButton(false);
  // Event rounds are compared with a count taken just before the action, since loading and
  // switching may already have caused some.
  const int rounds = ui.services.eventRounds;
  ui.window.btCancel_Click();
  EXPECT_FALSE(ui.button("btCancel").enabled());
  EXPECT_TRUE(ui.window.state().cancel().cancelled());
  EXPECT_EQ(ui.textBox("txDir").text(), u"cancel...");
  EXPECT_EQ(ui.services.eventRounds, rounds + 1);
}

TEST_F(WindowTest, ShowStatusShowsOnlyAfterMoreThanOneAndAHalfSeconds) {
  double now = 0.0;
  // The clock reads a local by reference, so time moves only when a step assigns it, and the clock
  // must not be read once the test body has ended.
  ui.services.clock = [&now] { return now; };
  struct Step {
    double at;
    bool now;  // showStatusNow instead of showStatus
    bool shown;
    bool events;
  };
  // The first call always acts; exactly 1.5 s later does nothing; showStatusNow in between
  // neither delays nor advances the throttle. Events are processed at every shown text and, in
  // between, once a 40th of a second has passed since they last were.
  const Step steps[] = {
      {100.0, false, true, true},    {100.01, false, false, false}, {101.0, false, false, true},
      {101.2, true, true, true},     {101.5, false, false, true},   {101.6, false, true, true},
      {101.61, false, false, false}, {102.6, false, false, true},   {103.11, false, true, true}};
  // At 101.5 exactly 1.5 s have passed since 100.0, which is not enough; at 101.6 the text appears
  // although showStatusNow acted only 0.4 s earlier. The next one due is after 103.1, hence
  // 103.11. For the events alone, 0.01 s after the last round is too soon, as at 100.01 and
  // 101.61.
  int n = 0;
  for (const Step& step : steps) {
    now = step.at;
    const std::u16string text = u"status " + std::u16string(1, char16_t(u'a' + n++));
    const int rounds = ui.services.eventRounds;
    // A known text goes in first, so a status that is held back can be told from one that was
    // shown.
    ui.textBox("txDir").setText(u"before");
    if (step.now) {
      ui.window.showStatusNow(text);
    } else {
      ui.window.showStatus(text);
    }
    EXPECT_EQ(ui.textBox("txDir").text(), step.shown ? text : u"before") << "at " << step.at;
    EXPECT_EQ(ui.services.eventRounds, rounds + (step.events ? 1 : 0)) << "at " << step.at;
  }
}

// The widest entry counts, not the last: six units of 8 pixels plus 10 give 58. An empty list
// still gets the 10.
TEST_F(WindowTest, ListExtentIsTheWidestEntryInPixelsPlusTen) {
  MemoryListBox list;
  ui.window.setListExtent(list);
  EXPECT_EQ(list.horizontalExtent(), 10);
  MemoryWindow::fill(list, {u"ab", u"abcdef", u"abc"});  // 120 twips (8 pixels) a unit
  ui.window.setListExtent(list);
  EXPECT_EQ(list.horizontalExtent(), 6 * 8 + 10);
}

TEST_F(WindowTest, ResizeKeepsTheStartSizeAndStretchesOnlyTheResultList) {
  struct Case {
    std::int32_t width, height;
    bool minimized;
    std::int32_t frameW, frameH, listW, listH;
  };
  // The list is 135 narrower and 2460 lower than the frame, as in 12000 - 135 = 11865 and 8000 -
  // 2460 = 5540, and the frame goes no smaller than 10590 by 6615. The order of the cases matters:
  // the minimised one expects the list size left by the case before it.
  const Case cases[] = {
      {12000, 8000, false, 12000, 8000, 11865, 5540},
      {9000, 8000, false, 10590, 8000, 10455, 5540},   // width snaps back
      {12000, 5000, false, 12000, 6615, 11865, 4155},  // height snaps back
      {3000, 2000, true, 3000, 2000, 11865, 4155},     // minimised: untouched
      {10590, 6615, false, 10590, 6615, 10455, 4155},
  };
  for (const Case& c : cases) {
    ui.frame.width = c.width;
    ui.frame.height = c.height;
    ui.frame.isMinimized = c.minimized;
    ui.window.formResize();
    if (!c.minimized) ui.window.formResize();  // the toolkit's follow-up resize
    EXPECT_EQ(ui.frame.width, c.frameW) << c.width << "x" << c.height;
    EXPECT_EQ(ui.frame.height, c.frameH) << c.width << "x" << c.height;
    EXPECT_EQ(ui.list("liOutput").width(), c.listW) << c.width << "x" << c.height;
    EXPECT_EQ(ui.list("liOutput").height(), c.listH) << c.width << "x" << c.height;
  }
}

TEST_F(WindowTest, CloseRequestWhileBusyCancelsAndClosesAfterTheRun) {
  EXPECT_TRUE(ui.window.queryClose());  // idle: closes at once

  bool refused = false;
  ui.services.onEvents = [&] {
    // Asks once, at the first event round of the run: the refusal sets the flag, and later rounds
    // leave the window alone.
    if (!refused && ui.window.busy()) refused = !ui.window.queryClose();
  };
  ui.click("btRun");
  EXPECT_TRUE(refused);
  // The refused request is made good exactly once after the run; the idle query above adds none to
  // this count.
  EXPECT_EQ(ui.frame.closeRequests, 1);
  EXPECT_FALSE(ui.window.busy());
  EXPECT_EQ(ui.textBox("txDir").text(), u"Cancel!");
}

// A log chosen in the dialog is held in the family's long-path form; when it is lost, the box
// names it as the dialog gave it.
TEST_F(WindowTest, ALostLogIsNamedAsTheDialogGaveIt) {
  TempDir tmp;
  tmp.writeFile("r/a", "same");
  tmp.writeFile("r/b", "same");
  const std::filesystem::path log = tmp.makeDir("logs") / "log.txt";
  ui.services.fileAnswers = {u16(log)};
  ui.click("btSaveLog");
  ASSERT_FALSE(ui.window.state().sLogPath.empty());
  // The log's folder goes only after the dialog's answer was accepted, so the loss comes to light
  // in the run.
  std::filesystem::remove_all(tmp.path() / "logs");
  ui.setFolders({u16(tmp.path() / "r")});

  ui.click("btRun");

  // Losing the log does not stop the run: both duplicates are still listed.
  EXPECT_EQ(ui.list("liOutput").listCount(), 2);
  ASSERT_EQ(ui.services.boxes.size(), 1u);
  const std::u16string& prompt = ui.services.boxes[0].prompt;
  EXPECT_NE(prompt.find(u16(log)), std::u16string::npos) << utf16ToUtf8(prompt);
  // The long-path prefix belongs to the stored form and must not reach the user.
  EXPECT_EQ(prompt.find(u"\\\\?\\"), std::u16string::npos) << utf16ToUtf8(prompt);
  EXPECT_EQ(ui.services.boxes[0].style, kMbOk | kMbIconError);
  // The path is dropped after the report, so a later run does not try the lost log again.
  EXPECT_TRUE(ui.window.state().sLogPath.empty());
}

// The desktop's ways of telling: a box for the lost log, the status line for skipped links.
TEST_F(WindowTest, RunTellsOfALostLogInABoxAndOfSkippedLinksInTheStatusLine) {
  if (!systemPlatform().isPosix()) GTEST_SKIP() << "real POSIX trees";
  TempDir tmp;
  tmp.writeFile("r/a", "same");
  tmp.writeFile("r/b", "same");
  // The link leads from the listed folder to the whole file system; following it would list files
  // far outside the test's tree.
  std::filesystem::create_directory_symlink("/", tmp.path() / "r" / "z:");
  const std::u16string root = u16(tmp.path().string()) + u"/r";
  ui.setFolders({root});
  // Set directly instead of through the dialog; the folder does not exist, so the log cannot be
  // opened there.
  ui.window.state().sLogPath = u16(tmp.path().string()) + u"/missing/log.txt";

  ui.click("btRun");

  EXPECT_EQ(MemoryWindow::texts(ui.list("liOutput")),
            (std::vector<std::u16string>{u">" + root + u"/a", u" " + root + u"/b"}));
  ASSERT_EQ(ui.services.boxes.size(), 1u);
  EXPECT_NE(ui.services.boxes[0].prompt.find(u"/missing/log.txt"), std::u16string::npos);
  EXPECT_EQ(ui.services.boxes[0].style, kMbOk | kMbIconError);
  EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
  EXPECT_TRUE(ui.window.state().sLogPath.empty());
  EXPECT_EQ(ui.textBox("txDir").text(), u"1 link out of the listed folders not followed");
}

// A box at the end of the run names what interrupted wipes had left, names made visible.
TEST_F(WindowTest, RunTellsInABoxOfWhatInterruptedWipesLeft) {
  if (!systemPlatform().isPosix()) GTEST_SKIP() << "real POSIX trees";
  TempDir tmp;
  tmp.writeFile("r/a", "same");
  // This name is free in r, so the run can put the file back; the "a" held by the next folder
  // finds its name taken by r/a and stays where it is.
  tmp.writeFile("r/.twinnow-wipe-99999996-1-1/b\nc", "same");
  tmp.writeFile("r/.twinnow-wipe-99999996-1-2/a", "other");
  const std::u16string root = u16(tmp.path().string()) + u"/r";
  ui.setFolders({root});

  ui.click("btRun");

  // The restored file takes part in the same run, under its old place in r. The list keeps the raw
  // line feed in the name, whereas the box shows it as a visible symbol so that it cannot split
  // the line.
  EXPECT_EQ(MemoryWindow::texts(ui.list("liOutput")),
            (std::vector<std::u16string>{u">" + root + u"/a", u" " + root + u"/b\nc"}));
  ASSERT_EQ(ui.services.boxes.size(), 1u);
  // One line each, in the order the folder listed them.
  const std::u16string restored = u"restored '" + root + u"/b\u240Ac' from an interrupted wipe";
  const std::u16string held = u"'" + root + u"/a' is still held at '" + root +
                              u"/.twinnow-wipe-99999996-1-2/a' by an interrupted wipe: its name "
                              u"is taken";
  const std::u16string& prompt = ui.services.boxes[0].prompt;
  // The order in which a file system lists the two folders is not fixed, so either order of the
  // lines is accepted.
  EXPECT_TRUE(prompt == restored + u"\r\n" + held || prompt == held + u"\r\n" + restored)
      << utf16ToUtf8(prompt);
  // A warning and not an error icon, unlike the box for a lost log.
  EXPECT_EQ(ui.services.boxes[0].style, kMbOk | kMbIconWarning);
  EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
}

}  // namespace
}  // namespace twinnow::testing
