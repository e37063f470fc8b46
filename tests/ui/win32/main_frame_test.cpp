#include "ui/win32/main_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "ui/win32/win32_services.h"
#include "ui/win32/win32_text.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

TEST_F(FrameTest, ControlsStandWhereTheLayoutPutsThem) {
  struct Placement {
    const char* name;
    const char16_t* caption;
    int left, top, width, height;  // twips
  };
  // The rows stand in the order of the frame's child windows, which the loop checks by comparing
  // each control's previous sibling with the row before; the first has none. Positions are in
  // twips: at 15 to the pixel, the width 6795 of liDir is 453 pixels. A null caption leaves the
  // text unchecked.
  const Placement placements[] = {
      {"liDir", nullptr, 60, 420, 6795, 1425},
      {"liOutput", nullptr, 60, 2400, 10455, 4155},
      {"txDir", nullptr, 60, 60, 6795, 315},
      {"btDirBrowse", u"&browse...", 6960, 60, 1155, 315},
      {"btDirAdd", u"+ &add", 6960, 420, 1155, 315},
      {"btDirRemove", u"- &remove", 6960, 780, 1155, 315},
      {"btDirUp", u"^ move &up", 6960, 1140, 1155, 315},
      {"btDirDown", u"v move &down", 6960, 1500, 1155, 315},
      {"btDirSave", u"&save list...", 8160, 60, 1155, 315},
      {"btDirLoad", u"&load list...", 8160, 420, 1155, 315},
      {"btDirClear", u"&clear list", 8160, 780, 1155, 315},
      {"btDirSort", u"s&ort list", 8160, 1140, 1155, 315},
      {"btDirRev", u"r&everse list", 8160, 1500, 1155, 315},
      {"btSaveLog", u"lo&g...", 9360, 60, 1155, 315},
      {"ckFastMd5", u"fast md5", 9360, 420, 1095, 255},
      {"btClearLog", u"clear log", 9360, 780, 1155, 315},
      {"btInclude", u"&include...", 9360, 1140, 1155, 315},
      {"btExclude", u"e&xclude...", 9360, 1500, 1155, 315},
      {"btWipeZero", u"wipe &0", 60, 1920, 1455, 375},
      {"btWipeIdent", u"wipe duplicates", 1620, 1920, 1455, 375},
      {"ckZero", u"0 ?", 3120, 1920, 615, 255},
      {"Label1", nullptr, 6960, 1860, 3495, 495},
      {"btRun", u"R&un!", 3840, 1920, 1455, 375},
      {"btCancel", u"Ca&ncel", 5400, 1920, 1455, 375},
  };
  const Twips& twips = frame.twips();
  HWND previous = nullptr;
  for (const Placement& place : placements) {
    HWND child = w(place.name);
    ASSERT_NE(child, nullptr) << place.name;
    const RECT rect = placeOf(child);
    EXPECT_EQ(rect.left, twips.toPixels(place.left)) << place.name;
    EXPECT_EQ(rect.top, twips.toPixels(place.top)) << place.name;
    EXPECT_EQ(rect.right - rect.left, twips.toPixels(place.width)) << place.name;
    EXPECT_EQ(rect.bottom - rect.top, twips.toPixels(place.height)) << place.name;
    if (place.caption != nullptr) {
      EXPECT_EQ(windowText(child), place.caption) << place.name;
    }
    // Tab walks the children's order; the legend takes no focus.
    EXPECT_EQ(GetWindow(child, GW_HWNDPREV), previous) << place.name;
    const bool tabStop = (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0;
    EXPECT_EQ(tabStop, std::string(place.name) != "Label1") << place.name;
    previous = child;
  }
  // GetClientRect puts left and top at 0, so right and bottom are the size of the client area.
  // Together with ClientToScreen this checks the area inside the border, whatever the title bar's
  // height.
  RECT client{};
  GetClientRect(frame.handle(), &client);
  POINT origin{0, 0};
  ClientToScreen(frame.handle(), &origin);
  EXPECT_EQ(origin.x, twips.toPixels(1575));
  EXPECT_EQ(origin.y, twips.toPixels(1815));
  EXPECT_EQ(client.right, twips.toPixels(10590));
  EXPECT_EQ(client.bottom, twips.toPixels(6615));

  auto weight = [&](const char* name) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(w(name), WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    return font.lfWeight;
  };
  EXPECT_EQ(weight("btRun"), FW_BOLD);
  EXPECT_EQ(weight("btDirAdd"), FW_NORMAL);
  EXPECT_EQ(SendMessageW(w("ckZero"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(w("ckFastMd5"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(enabled("btCancel"));
  EXPECT_TRUE(enabled("btRun"));
  EXPECT_EQ(windowText(frame.handle()), u"Twinnow v1.2.3 - https://example.org");
  EXPECT_EQ(text("Label1"), u"'>' orig, ' ' duplicate,\r\n'0' zero bytes, 'x' md5-error");
}

TEST_F(FrameTest, RunListsTheDuplicatesAndGoesBusyAndIdle) {
  const fs::path kept = dir.writeFile("a/x", "same");
  const fs::path copy = dir.writeFile("b/y", "same");
  const fs::path zero = dir.writeFile("a/zero", "");
  dir.writeFile("a/unique", "other");
  addFolder(dir.path() / "a");
  addFolder(dir.path() / "b");

  bool sawBusy = false;
  services.onEvents = [&] {
    if (!enabled("btRun")) {
      sawBusy = enabled("btCancel") && !enabled("liDir") && !enabled("liOutput") &&
                !enabled("btWipeIdent") && !enabled("txDir");
    }
  };
  click("btRun");
  EXPECT_TRUE(sawBusy);
  EXPECT_TRUE(enabled("btRun"));
  EXPECT_FALSE(enabled("btCancel"));
  EXPECT_EQ(lines(),
            std::vector<std::u16string>({line('0', zero), line('>', kept), line(' ', copy)}));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(recordPath(row), lines()[row].substr(1)) << row;
  EXPECT_EQ(text("txDir"), u"");
  EXPECT_GT(extent("liOutput"), 10);
  EXPECT_EQ(windowText(frame.handle()), u"Twinnow - 1 set, 1 duplicate, 4 B in duplicates");

  clickLine(2, false);  // idle: a click shows the line's file
  EXPECT_EQ(text("txDir"), shown(copy));
  SendMessageW(w("liOutput"), WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(text("txDir"), shown(kept));
}

TEST_F(FrameTest, CancelEndsTheRunAndLeavesTheUsersText) {
  struct Case {
    std::u16string before;
    bool cancel;
    std::u16string after;
  };
  // Without text of the user's own, a cancelled run leaves "Cancel!" and a completed one clears a
  // "Cancel!" left from before. "mine" comes back either way, although the status texts were shown
  // in the same box meanwhile.
  const Case cases[] = {{u"", true, u"Cancel!"},
                        {u"mine", true, u"mine"},
                        {u"Cancel!", false, u""},
                        {u"mine", false, u"mine"}};
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  for (const Case& c : cases) {
    bool pressed = false;
    services.onEvents = [&] {
      // rfind with position 0 tests for a prefix. pressed limits the click to one round, since the
      // text may still begin the same way in the next.
      if (c.cancel && !pressed && text("txDir").rfind(u"listing files", 0) == 0) {
        pressed = true;
        click("btCancel");
        // Right after the click the run has not ended yet, so both buttons are disabled: Cancel
        // cannot be pressed twice, nor a second run begun.
        EXPECT_FALSE(enabled("btCancel"));
        EXPECT_FALSE(enabled("btRun"));
      }
    };
    setText("txDir", c.before);
    click("btRun");
    EXPECT_EQ(pressed, c.cancel);
    EXPECT_EQ(text("txDir"), c.after);
    EXPECT_EQ(lines().size(), c.cancel ? 0u : 2u);
    EXPECT_TRUE(enabled("btRun"));
    EXPECT_FALSE(enabled("btCancel"));
  }
}

TEST_F(FrameTest, AccessKeysClickTheirButtonOrMoveBetweenTwoThatShareOne) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  SetFocus(w("liDir"));

  // "^ move &up" and "R&un!" share their key: it moves the focus and clicks neither.
  accessKey('u');
  // accessKey posts its message, and the frame sees it only when pump takes it from the queue.
  // From liDir the focus goes to btDirUp, then to btRun, and then round to btDirUp again.
  pump();
  EXPECT_EQ(GetFocus(), w("btDirUp"));
  accessKey('u');
  pump();
  EXPECT_EQ(GetFocus(), w("btRun"));
  accessKey('u');
  pump();
  EXPECT_EQ(GetFocus(), w("btDirUp"));
  EXPECT_TRUE(lines().empty());

  // Tab and Shift+Tab walk the controls in their order.
  SetFocus(w("txDir"));
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  pump();
  EXPECT_EQ(GetFocus(), w("btDirBrowse"));

  // Alt+N reaches Cancel while the run processes its events.
  bool posted = false;
  services.onEvents = [&] {
    if (!posted && text("txDir").rfind(u"listing files", 0) == 0) {
      // doEvents empties the message queue before it calls this handler, so the posted key is
      // handled in a later round.
      posted = true;
      accessKey('n');
    }
  };
  click("btRun");
  ASSERT_TRUE(posted);
  EXPECT_EQ(text("txDir"), u"Cancel!");
  EXPECT_TRUE(lines().empty());
}

// F5 runs as the Run button would and Escape cancels as Cancel would, wherever the focus is,
// each only while its button is enabled; a held key's repeats click nothing.
TEST_F(FrameTest, F5RunsAndEscapeCancelsWhileTheirButtonsAreEnabled) {
  struct Case {
    const char* focus;
    WPARAM key;
    bool repeat;
    // Pressed once the run has begun; 0 for none.
    WPARAM duringRun;
    std::u16string before;
    std::size_t lines;
    std::u16string after;
  };
  const Case cases[] = {
      {"txDir", VK_F5, false, 0, u"mine", 2, u"mine"},
      {"liOutput", VK_ESCAPE, false, 0, u"mine", 0, u"mine"},
      {"liDir", VK_F5, false, VK_ESCAPE, u"", 0, u"Cancel!"},
      {"btDirAdd", VK_F5, false, VK_F5, u"", 2, u""},
      {"btDirAdd", VK_F5, true, 0, u"", 0, u""},
  };
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  const auto press = [this](WPARAM key, bool repeat) {
    HWND focus = GetFocus();
    PostMessageW(focus != nullptr ? focus : frame.handle(), WM_KEYDOWN, key,
                 repeat ? (1 << 30) | 1 : 1);
  };
  for (const Case& c : cases) {
    frame.window().liOutput().clear();
    setText("txDir", c.before);
    SetFocus(w(c.focus));
    bool pressed = false;
    services.onEvents = [&] {
      if (c.duringRun != 0 && !pressed && text("txDir").rfind(u"listing files", 0) == 0) {
        pressed = true;
        press(c.duringRun, false);
      }
    };
    press(c.key, c.repeat);
    pump();
    EXPECT_EQ(pressed, c.duringRun != 0) << c.focus;
    EXPECT_EQ(lines().size(), c.lines) << c.focus;
    EXPECT_EQ(text("txDir"), c.after) << c.focus;
    EXPECT_TRUE(enabled("btRun"));
    EXPECT_FALSE(frame.window().state().cancel().cancelled());
  }
}

TEST_F(FrameTest, DoubleClickWipesTheFileAndPromotesTheNextCopy) {
  const fs::path p = dir.writeFile("a/p", "same");
  const fs::path q = dir.writeFile("a/q", "same");
  const fs::path r = dir.writeFile("a/r", "same");
  addFolder(dir.path() / "a");
  click("btRun");
  ASSERT_EQ(lines(), std::vector<std::u16string>({line('>', p), line(' ', q), line(' ', r)}));

  // Each double-click asks once: the No belongs to row 2, the Yes to row 0.
  services.boxAnswers = {kIdNo, kIdYes};
  clickLine(2, true);  // No: nothing happens
  EXPECT_TRUE(fs::exists(r));
  clickLine(0, true);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_TRUE(fs::exists(q));
  EXPECT_EQ(lines(), std::vector<std::u16string>({line('>', q), line(' ', r)}));
  // The promoted line was rewritten in place: it still leads to its own record.
  EXPECT_EQ(recordPath(0), shown(q));
  EXPECT_EQ(recordPath(1), shown(r));
  EXPECT_EQ(SendMessageW(w("liOutput"), LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(text("txDir"), shown(q));

  // With p gone, r is the only duplicate left and q is its copy to keep, so this shows that a
  // promoted line counts as a kept one.
  services.boxAnswers = {kIdYes};
  click("btWipeIdent");
  EXPECT_FALSE(fs::exists(r));
  EXPECT_EQ(lines(), std::vector<std::u16string>({line('>', q)}));
}

TEST_F(FrameTest, AnUnreadableFilesLineNamesItsOwnFile) {
  dir.writeFile("a/p", "same");
  const fs::path q = dir.writeFile("a/q", "same");
  dir.writeFile("a/r", "same");
  addFolder(dir.path() / "a");
  // The file goes between the walk and its hashing.
  services.onEvents = [&] {
    // This may run in several rounds; removing a file that is already gone returns false and does
    // not throw.
    if (text("txDir").rfind(u"comparing", 0) == 0) fs::remove(q);
  };
  click("btRun");
  services.onEvents = nullptr;
  const std::vector<std::u16string> shownLines = lines();
  const auto at = std::find(shownLines.begin(), shownLines.end(), line('x', q));
  ASSERT_NE(at, shownLines.end());
  const int row = static_cast<int>(at - shownLines.begin());
  EXPECT_EQ(recordPath(row), shown(q));

  // No answer is scripted, so the box answers No, and the test looks only at the file it named.
  clickLine(row, true);
  EXPECT_EQ(text("txDir"), shown(q));
  ASSERT_FALSE(services.boxes.empty());
  EXPECT_EQ(services.boxes.back().prompt, u"Do you want to wipe this file?\r" + shown(q));
}

// The list box keeps the extent the commands set through every change of its lines, its
// emptying included.
TEST_F(FrameTest, RemovingALineWiderThanTheListKeepsTheExtent) {
  const std::string name(150, 'n');
  for (const char* first : {"p", "q", "r", "s"}) dir.writeFile("a/" + (first + name), "same");
  addFolder(dir.path() / "a");
  click("btRun");
  ASSERT_EQ(lines().size(), 4u);
  RECT client{};
  GetClientRect(w("liOutput"), &client);
  const int outputExtent = extent("liOutput");
  ASSERT_GT(outputExtent, client.right);

  struct Step {
    const char* what;
    const char* button;  // null: double-click the second result line
    int select;          // the folder-list row to select first, -1 for none
    const char* list;
    bool widens;
  };
  // The steps build on each other. The add makes row 1 of liDir the wide entry, the remove takes
  // it out and puts its text back into txDir, and the second add uses that text again. On liOutput
  // the four lines become three, then one, then none.
  const Step steps[] = {
      {"add", "btDirAdd", -1, "liDir", true},
      {"remove", "btDirRemove", 1, "liDir", false},
      {"add again", "btDirAdd", -1, "liDir", true},
      {"clear list", "btDirClear", -1, "liDir", false},
      {"wipe one", nullptr, -1, "liOutput", false},
      {"wipe duplicates", "btWipeIdent", -1, "liOutput", false},
      {"clear log", "btClearLog", -1, "liOutput", false},
  };
  setText("txDir", u"C:\\" + std::u16string(80, u'w'));
  for (const Step& step : steps) {
    const int before = extent(step.list);
    services.boxAnswers = {kIdYes};
    if (step.select >= 0) SendMessageW(w("liDir"), LB_SETCURSEL, step.select, 0);
    if (step.button != nullptr) {
      click(step.button);
    } else {
      clickLine(1, true);
    }
    pump();
    if (step.widens) {
      GetClientRect(w(step.list), &client);
      EXPECT_GT(extent(step.list), client.right) << step.what;
    } else {
      EXPECT_EQ(extent(step.list), before) << step.what;
    }
  }
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(extent("liOutput"), outputExtent);
}

TEST_F(FrameTest, FolderListButtonsReachTheirCommands) {
  auto entries = [&] {
    std::vector<std::u16string> out;
    HWND list = w("liDir");
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence the + 1; the
      // resize to the returned length cuts it off again. For "+*.jpg" that is 7 characters and
      // then 6.
      std::u16string entry(SendMessageW(list, LB_GETTEXTLEN, i, 0) + 1, u'\0');
      entry.resize(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry.data())));
      out.push_back(entry);
    }
    return out;
  };
  auto select = [&](int row) { SendMessageW(w("liDir"), LB_SETCURSEL, row, 0); };
  using Entries = std::vector<std::u16string>;

  // Taken in order: the first goes to btInclude, which puts '+' in front, the second to btExclude,
  // which puts '-' in front. Both patterns end up in lower case.
  services.inputAnswers = {u"*.JPG", u"*\\Cache\\"};
  click("btInclude");
  click("btExclude");
  services.browseAnswers = {u"C:\\Picked"};
  click("btDirBrowse");
  EXPECT_EQ(text("txDir"), u"C:\\Picked");
  click("btDirAdd");
  EXPECT_EQ(entries(), Entries({u"+*.jpg", u"-*\\cache\\", u"c:\\picked"}));
  select(2);
  click("btDirUp");
  EXPECT_EQ(entries(), Entries({u"+*.jpg", u"c:\\picked", u"-*\\cache\\"}));
  select(0);
  click("btDirDown");
  EXPECT_EQ(entries(), Entries({u"c:\\picked", u"+*.jpg", u"-*\\cache\\"}));
  // '+' sorts before '-' and both before letters, so the two patterns move ahead of the folder.
  click("btDirSort");
  EXPECT_EQ(entries(), Entries({u"+*.jpg", u"-*\\cache\\", u"c:\\picked"}));
  click("btDirRev");
  EXPECT_EQ(entries(), Entries({u"c:\\picked", u"-*\\cache\\", u"+*.jpg"}));

  // The save is given "list" and the load "list.lst", so the test passes only if saving adds the
  // extension.
  services.fileAnswers = {(dir.path() / "list").u16string()};
  click("btDirSave");
  services.boxAnswers = {kIdYes};
  click("btDirClear");
  EXPECT_TRUE(entries().empty());
  services.fileAnswers = {(dir.path() / "list.lst").u16string()};
  click("btDirLoad");
  EXPECT_EQ(entries(), Entries({u"c:\\picked", u"-*\\cache\\", u"+*.jpg"}));
  EXPECT_GT(SendMessageW(w("liDir"), LB_GETHORIZONTALEXTENT, 0, 0), 10);
  select(1);
  click("btDirRemove");
  EXPECT_EQ(entries(), Entries({u"c:\\picked", u"+*.jpg"}));
  EXPECT_EQ(text("txDir"), u"-*\\cache\\");
}

TEST_F(FrameTest, ALogSetBeforeTheRunReceivesItsLines) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  services.fileAnswers = {(dir.path() / "log").u16string()};
  click("btSaveLog");
  EXPECT_EQ(fileContent(dir.path() / "log.txt"), "");
  click("btRun");
  click("btRun");  // a second run appends
  std::string expected;
  // Both runs find the same files, so the list shows the two lines once while the log has them
  // twice, each ended by a carriage return and a line feed.
  for (const std::u16string& shownLine : lines()) {
    expected += std::string(shownLine.begin(), shownLine.end()) + "\r\n";
  }
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(fileContent(dir.path() / "log.txt"), expected + expected);
}

TEST_F(FrameTest, ClosingDuringARunCancelsItAndClosesAfterwards) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  bool asked = false;
  bool stayed = false;
  services.onEvents = [&] {
    if (!asked && !enabled("btRun")) {
      asked = true;
      // SendMessageW returns once the frame has handled WM_CLOSE, so stayed tells whether the
      // window outlived it in the middle of the run.
      SendMessageW(frame.handle(), WM_CLOSE, 0, 0);
      stayed = IsWindow(frame.handle()) != FALSE;
    }
  };
  HWND window = frame.handle();
  click("btRun");
  EXPECT_TRUE(stayed);  // the close waits for the run to end
  EXPECT_EQ(windowText(frame.control("txDir")), u"Cancel!");
  // The window is still there when the click returns, and goes while the waiting messages are
  // dispatched.
  pump();
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(FrameTest, ResizeKeepsTheStartSizeAndStretchesTheResultList) {
  HWND window = frame.handle();
  const SIZE start = sizeOf(window);
  const SIZE list = sizeOf(w("liOutput"));
  const SIZE folders = sizeOf(w("liDir"));
  // The border does not change, so the client area grows by the same 194 and 159 pixels as the
  // window, and the result list has to take up all of it. liDir keeps its size.
  SetWindowPos(window, nullptr, 0, 0, start.cx + 194, start.cy + 159, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(sizeOf(w("liOutput")).cx, list.cx + 194);
  EXPECT_EQ(sizeOf(w("liOutput")).cy, list.cy + 159);
  EXPECT_EQ(sizeOf(w("liDir")).cx, folders.cx);
  EXPECT_EQ(sizeOf(w("liDir")).cy, folders.cy);
  // Smaller in one direction: that direction snaps back to the start size.
  SetWindowPos(window, nullptr, 0, 0, start.cx - 100, start.cy + 159, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(sizeOf(window).cx, start.cx);
  EXPECT_EQ(sizeOf(window).cy, start.cy + 159);
  EXPECT_EQ(sizeOf(w("liOutput")).cx, list.cx);
  // Minimising and restoring leaves the result list as it was.
  ShowWindow(window, SW_MINIMIZE);
  ShowWindow(window, SW_RESTORE);
  pump();
  EXPECT_EQ(sizeOf(w("liOutput")).cx, list.cx);
  EXPECT_EQ(sizeOf(w("liOutput")).cy, list.cy + 159);
}

}  // namespace
}  // namespace twinnow::testing
