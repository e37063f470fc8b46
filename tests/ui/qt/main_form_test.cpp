/*
 * Drives the main form as a user would, with clicks, keys, resizing and a close, over small files
 * written by each test, then compares the widgets, the log and the disk with what should come out.
 * Answers for dialogs and message boxes have to be put into services before the click that opens
 * them. A click on Run returns when the run has ended, so anything that must happen in the middle
 * of one goes into services.onEvents, which is called while the run is going. The last test needs
 * no form and checks how a filter string is translated for Qt.
 */
#include "ui/qt/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "form_fixture.h"
#include "ui/qt/qt_services.h"

namespace twinnow::testing {
namespace {

// The table does double duty: each row gives a widget's place, and the order of the rows is the
// tab order. Moving a row therefore changes what the test demands.
TEST_F(FormTest, ControlsStandWhereTheLayoutPutsThem) {
  struct Placement {
    const char* name;
    const char* caption;
    // The form counts 15 twips to the pixel, so liOutput's width of 10455 must come out as 697
    // pixels and its height of 4155 as 277. All values divide by 15 without a remainder.
    int left, top, width, height;  // twips
  };
  const Placement placements[] = {
      {"liDir", nullptr, 60, 420, 6795, 1425},
      {"liOutput", nullptr, 60, 2400, 10455, 4155},
      {"txDir", nullptr, 60, 60, 6795, 315},
      {"btDirBrowse", "&browse...", 6960, 60, 1155, 315},
      {"btDirAdd", "+ &add", 6960, 420, 1155, 315},
      {"btDirRemove", "- &remove", 6960, 780, 1155, 315},
      {"btDirUp", "^ move &up", 6960, 1140, 1155, 315},
      {"btDirDown", "v move &down", 6960, 1500, 1155, 315},
      {"btDirSave", "&save list...", 8160, 60, 1155, 315},
      {"btDirLoad", "&load list...", 8160, 420, 1155, 315},
      {"btDirClear", "&clear list", 8160, 780, 1155, 315},
      {"btDirSort", "s&ort list", 8160, 1140, 1155, 315},
      {"btDirRev", "r&everse list", 8160, 1500, 1155, 315},
      {"btSaveLog", "lo&g...", 9360, 60, 1155, 315},
      {"ckFastMd5", "fast md5", 9360, 420, 1095, 255},
      {"btClearLog", "clear log", 9360, 780, 1155, 315},
      {"btInclude", "&include...", 9360, 1140, 1155, 315},
      {"btExclude", "e&xclude...", 9360, 1500, 1155, 315},
      {"btWipeZero", "wipe &0", 60, 1920, 1455, 375},
      {"btWipeIdent", "wipe duplicates", 1620, 1920, 1455, 375},
      {"ckZero", "0 ?", 3120, 1920, 615, 255},
      {"Label1", nullptr, 6960, 1860, 3495, 495},
      {"btRun", "R&un!", 3840, 1920, 1455, 375},
      {"btCancel", "Ca&ncel", 5400, 1920, 1455, 375},
  };
  QWidget* previous = nullptr;
  // Each widget is compared with the one before it, so the first row has no predecessor to check,
  // and the step from the last row back to the first is not tested.
  for (const Placement& place : placements) {
    auto* widget = form.findChild<QWidget*>(QString::fromUtf8(place.name));
    ASSERT_NE(widget, nullptr) << place.name;
    EXPECT_EQ(widget->geometry(),
              QRect(place.left / 15, place.top / 15, place.width / 15, place.height / 15))
        << place.name;
    // A null caption marks a widget that is not a button, or whose text is checked elsewhere; the
    // cast to QAbstractButton would fail for a list or an entry field.
    if (place.caption != nullptr) {
      auto* button = qobject_cast<QAbstractButton*>(widget);
      ASSERT_NE(button, nullptr) << place.name;
      EXPECT_EQ(button->text(), QString::fromUtf8(place.caption)) << place.name;
    }
    if (previous != nullptr) {
      // The lists' scroll bars and viewports sit in the chain too.
      QWidget* next = previous->nextInFocusChain();
      // Steps over whatever is unnamed or not a direct child of the form, so that only the form's
      // own controls count as neighbours.
      while (next->objectName().isEmpty() || next->parentWidget() != &form) {
        next = next->nextInFocusChain();
      }
      EXPECT_EQ(next, widget) << place.name;
    }
    previous = widget;
  }
  EXPECT_EQ(form.geometry(), QRect(105, 121, 706, 441));  // the client area
  EXPECT_TRUE(w<QPushButton>("btRun")->font().bold());
  EXPECT_FALSE(w<QPushButton>("btDirAdd")->font().bold());
  EXPECT_TRUE(w<QCheckBox>("ckZero")->isChecked());
  EXPECT_FALSE(w<QCheckBox>("ckFastMd5")->isChecked());
  EXPECT_FALSE(w<QPushButton>("btCancel")->isEnabled());
  EXPECT_TRUE(w<QPushButton>("btRun")->isEnabled());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Twinnow v1.2.3 - https://example.org"));
  EXPECT_EQ(w<QLabel>("Label1")->text(),
            QStringLiteral("'>' orig, ' ' duplicate,\n'0' zero bytes, 'x' md5-error"));
}

// Three kinds of file go in: an empty one, a pair with equal content in two folders, and one with
// no partner. The last must not appear in the list at all.
TEST_F(FormTest, RunListsTheDuplicatesAndGoesBusyAndIdle) {
  const fs::path kept = dir.writeFile("a/x", "same");
  const fs::path copy = dir.writeFile("b/y", "same");
  const fs::path zero = dir.writeFile("a/zero", "");
  dir.writeFile("a/unique", "other");
  addFolder(dir.path() / "a");
  addFolder(dir.path() / "b");

  bool sawBusy = false;
  // Looks only while Run is disabled, which is how the test recognises a run in progress. Each
  // later call overwrites sawBusy, so the last look during the run decides the result.
  services.onEvents = [&] {
    if (!w<QPushButton>("btRun")->isEnabled()) {
      sawBusy = w<QPushButton>("btCancel")->isEnabled() &&
                !w<ExtentListView>("liDir")->isEnabled() &&
                !w<ExtentListView>("liOutput")->isEnabled() &&
                !w<QPushButton>("btWipeIdent")->isEnabled();
    }
  };
  click(w<QPushButton>("btRun"));
  EXPECT_TRUE(sawBusy);
  EXPECT_TRUE(w<QPushButton>("btRun")->isEnabled());
  EXPECT_FALSE(w<QPushButton>("btCancel")->isEnabled());
  // The empty file comes first, then the kept copy from the folder added first, then its
  // duplicate.
  EXPECT_EQ(lines(), QStringList({line('0', zero), line('>', kept), line(' ', copy)}));
  // mid(1) drops the one-character mark in front of the path, leaving what the row's own record
  // must name.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(recordPath(row), lines()[row].mid(1)) << row;
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString());
  EXPECT_GT(w<ExtentListView>("liOutput")->horizontalExtent(), 10);
  // The title counts the pair alone: "same" is 4 bytes and one copy is superfluous, hence 4 B. The
  // empty file adds neither a set nor a duplicate.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Twinnow - 1 set, 1 duplicate, 4 B in duplicates"));

  clickLine(2, false);  // idle: a click shows the line's file
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(copy.string()));
  // The press selects; the release may come on another line or never.
  ExtentListView* list = w<ExtentListView>("liOutput");
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 1));
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(kept.string()));
  // The press left row 1 selected, so Up goes to row 0, the empty file. Moving by key must update
  // the entry field just as the mouse does.
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(zero.string()));
}

// The entry field also shows progress during a run, so the run has to put the user's text back at
// its end. These cases pin down which text wins.
TEST_F(FormTest, CancelEndsTheRunAndLeavesTheUsersText) {
  struct Case {
    QString before;
    bool cancel;
    QString after;
  };
  // Text the user typed survives with or without a cancel. An empty field takes "Cancel!" after a
  // cancelled run, and a "Cancel!" left from an earlier run is not taken for user text: the next
  // full run clears it.
  const Case cases[] = {{QString(), true, QStringLiteral("Cancel!")},
                        {QStringLiteral("mine"), true, QStringLiteral("mine")},
                        {QStringLiteral("Cancel!"), false, QString()},
                        {QStringLiteral("mine"), false, QStringLiteral("mine")}};
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  for (const Case& c : cases) {
    bool pressed = false;
    services.onEvents = [&] {
      // The hook is called many times in a run; pressed keeps the click to one. Waiting for
      // "listing files" places it before any result line exists, which is why 0 lines are expected
      // later.
      if (c.cancel && !pressed &&
          w<QLineEdit>("txDir")->text().startsWith(QStringLiteral("listing files"))) {
        pressed = true;
        click(w<QPushButton>("btCancel"));
        // Between the press and the end of the run both buttons are disabled: a second cancel has
        // no use, and a new run may not start inside the old one.
        EXPECT_FALSE(w<QPushButton>("btCancel")->isEnabled());
        EXPECT_FALSE(w<QPushButton>("btRun")->isEnabled());
      }
    };
    w<QLineEdit>("txDir")->setText(c.before);
    click(w<QPushButton>("btRun"));
    EXPECT_EQ(pressed, c.cancel);
    EXPECT_EQ(w<QLineEdit>("txDir")->text(), c.after) << c.before.toStdString();
    EXPECT_EQ(lines().size(), c.cancel ? 0 : 2);
    EXPECT_TRUE(w<QPushButton>("btRun")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("btCancel")->isEnabled());
    // The cancel flag must be down again after each run, or the next case in this loop would start
    // out cancelled.
    EXPECT_FALSE(form.window().state().cancel().cancelled());
  }
}

// Qt answers a button's access key with an animated click, whose release comes from a timer a
// moment later. A run that is busy should not have to wait for that, so the effect is read right
// after the key.
TEST_F(FormTest, CancelsAccessKeyActsInTheTurnItArrives) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  form.activateWindow();
  // Access keys are matched only in the active window, so without this wait the key could go
  // nowhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  bool pressed = false;
  bool cancelledAtOnce = false;
  services.onEvents = [&] {
    if (!pressed && w<QLineEdit>("txDir")->text().startsWith(QStringLiteral("listing files"))) {
      pressed = true;
      QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
      // Taken inside the same hook call, before any further events are processed; a check after
      // the run would pass for a late cancel too.
      cancelledAtOnce =
          !w<QPushButton>("btCancel")->isEnabled() && form.window().state().cancel().cancelled();
    }
  };
  click(w<QPushButton>("btRun"));
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(cancelledAtOnce);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QStringLiteral("Cancel!"));
  EXPECT_TRUE(lines().isEmpty());
}

// The name is given as "log" and the file appears as "log.txt". It is created empty when chosen,
// before any run writes to it.
TEST_F(FormTest, ALogSetBeforeTheRunReceivesItsLines) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  services.fileAnswers = {(dir.path() / "log").u16string()};
  click(w<QPushButton>("btSaveLog"));
  EXPECT_EQ(fileContent(dir.path() / "log.txt"), "");
  click(w<QPushButton>("btRun"));
  click(w<QPushButton>("btRun"));  // a second run appends
  std::string expected;
  // The log holds the lines as listed, mark included, each ended by CR LF. The second run replaces
  // the list but adds to the log, so 2 lines on screen stand against 4 in the file.
  for (const QString& text : lines()) expected += text.toStdString() + "\r\n";
  EXPECT_EQ(lines().size(), 2);
  EXPECT_EQ(fileContent(dir.path() / "log.txt"), expected + expected);
}

TEST_F(FormTest, DoubleClickWipesTheFileAndPromotesTheNextCopy) {
  const fs::path p = dir.writeFile("a/p", "same");
  const fs::path q = dir.writeFile("a/q", "same");
  const fs::path r = dir.writeFile("a/r", "same");
  addFolder(dir.path() / "a");
  click(w<QPushButton>("btRun"));
  ASSERT_EQ(lines(), QStringList({line('>', p), line(' ', q), line(' ', r)}));

  // The answers are used up in order: No goes to the double-click on row 2, Yes to the one on row
  // 0.
  services.boxAnswers = {kIdNo, kIdYes};
  clickLine(2, true);  // No: nothing happens
  EXPECT_TRUE(fs::exists(r));
  clickLine(0, true);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_TRUE(fs::exists(q));
  // With the kept copy p gone, q takes over its '>' mark, so the set still has one file that the
  // wipe of duplicates will spare. Without the promotion, q and r would both count as duplicates.
  EXPECT_EQ(lines(), QStringList({line('>', q), line(' ', r)}));
  // The selection stays on row 0, which now stands for q, and the entry field has to follow the
  // new file.
  EXPECT_EQ(w<ExtentListView>("liOutput")->currentIndex().row(), 0);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(q.string()));

  services.boxAnswers = {kIdYes};
  click(w<QPushButton>("btWipeIdent"));
  EXPECT_FALSE(fs::exists(r));
  EXPECT_EQ(lines(), QStringList({line('>', q)}));
}

TEST_F(FormTest, AnAppendedExtensionAsksBeforeReplacingAFile) {
  addFolder(dir.path() / "a");
  struct Case {
    QPushButton* button;
    const char* name;  // what the dialog saves with its extension appended
  };
  // Both save buttons go through the same steps and differ in the extension added to the typed
  // name: "mylist" becomes "mylist.lst" or "mylist.txt".
  for (const Case& c : {Case{w<QPushButton>("btDirSave"), "mylist.lst"},
                        Case{w<QPushButton>("btSaveLog"), "mylist.txt"}}) {
    const fs::path file = dir.writeFile(c.name, "old");
    const std::u16string typed = (dir.path() / "mylist").u16string();
    // Emptied for each button so that the counts of 2 below cover this button's two clicks alone.
    services.boxes.clear();
    services.dialogs.clear();
    // No goes back to the dialog, which is then cancelled; then Yes replaces the file.
    services.fileAnswers = {typed, u"", typed};
    // The three file answers and two box answers are shared by two clicks. The first click uses
    // typed, No and the empty name, which cancels; the second uses typed and Yes.
    services.boxAnswers = {kIdNo, kIdYes};
    click(c.button);
    EXPECT_EQ(fileContent(file), "old") << c.name;
    ASSERT_EQ(services.dialogs.size(), 2u) << c.name;
    // The reopened dialog starts from the name as typed, without the extension, so the user can
    // correct it.
    EXPECT_EQ(services.dialogs[1].request.fileName, typed);
    click(c.button);
    EXPECT_NE(fileContent(file), "old") << c.name;
    ASSERT_EQ(services.boxes.size(), 2u) << c.name;
    EXPECT_EQ(services.boxes[0].prompt,
              QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                  .arg(QString::fromUtf8(c.name))
                  .toStdU16String());
    // The second of the Yes and No buttons is the default, so a hasty Enter does not replace the
    // file.
    EXPECT_EQ(services.boxes[0].style, kMbYesNo | kMbIconWarning | kMbDefButton2);
    EXPECT_EQ(services.boxes[0].title, u"Save folder list...");
  }
}

TEST_F(FormTest, AnUnreadableFilesLineNamesItsOwnFile) {
  dir.writeFile("a/p", "same");
  const fs::path q = dir.writeFile("a/q", "same");
  dir.writeFile("a/r", "same");
  addFolder(dir.path() / "a");
  // The file goes between the walk and its hashing.
  services.onEvents = [&] {
    // Runs on every call while the text says "comparing"; removing a file that is already gone
    // just returns false, so repeating it does no harm.
    if (w<QLineEdit>("txDir")->text().startsWith(QStringLiteral("comparing"))) fs::remove(q);
  };
  click(w<QPushButton>("btRun"));
  const QStringList shown = lines();
  // indexOf gives -1 when no such line exists, hence the check for at least 0 with the whole list
  // printed on failure. The row is looked up because its place in the list is not what this test
  // is about.
  const int row = static_cast<int>(shown.indexOf(line('x', q)));
  ASSERT_GE(row, 0) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(recordPath(row), QString::fromStdString(q.string()));
  services.onEvents = nullptr;

  clickLine(row, true);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(q.string()));
  ASSERT_FALSE(services.boxes.empty());
  // The question must name q itself. A record shifted by one row would offer to wipe one of the
  // readable neighbours, p or r.
  EXPECT_EQ(services.boxes.back().prompt, u"Do you want to wipe this file?\r" + q.u16string());
}

TEST_F(FormTest, ClosingDuringARunCancelsItAndClosesAfterwards) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  bool refused = false;
  services.onEvents = [&] {
    // close() returns false when the form turns the request down. The first refusal is remembered
    // and the form is not asked again.
    if (!refused && !w<QPushButton>("btRun")->isEnabled()) refused = !form.close();
  };
  click(w<QPushButton>("btRun"));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(form.isVisible());  // the close waits for the run to end
  // The close that was put off arrives as an event after the run, so the form disappears only once
  // events are processed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QStringLiteral("Cancel!"));
}

TEST_F(FormTest, AListWithFocusButNoSelectionHasNoSelectedEntry) {
  // A run moves the keyboard focus through the lists as it disables them; Qt then gives the
  // folder list a current row without selecting it.
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  addFolder(dir.path() / "b");
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Run is disabled as soon as it starts, so giving it the focus forces Qt to pass the focus on to
  // other widgets, which sets up the state under test.
  w<QPushButton>("btRun")->setFocus();
  click(w<QPushButton>("btRun"));
  ASSERT_TRUE(noneSelected(w<ExtentListView>("liDir")));

  const std::string entries = (dir.path() / "a").string() + "|" + (dir.path() / "b").string();
  // Both commands must go by the selection, not by Qt's current row. Otherwise Remove would drop
  // folder "a" and write it over "typed", and Down would swap the two folders.
  for (QPushButton* button : {w<QPushButton>("btDirRemove"), w<QPushButton>("btDirDown")}) {
    w<QLineEdit>("txDir")->setText(QStringLiteral("typed"));
    click(button);
    const QStringList shown = rowsOf(w<ExtentListView>("liDir"));
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), entries)
        << button->objectName().toStdString();
    EXPECT_EQ(w<QLineEdit>("txDir")->text().toStdString(), "typed")
        << button->objectName().toStdString();
  }

  // The same for the result list: focus alone shows no file.
  selectRow(w<ExtentListView>("liOutput"), -1);
  w<QLineEdit>("txDir")->setText(QStringLiteral("typed"));
  w<ExtentListView>("liOutput")->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w<QLineEdit>("txDir")->text().toStdString(), "typed");
}

TEST_F(FormTest, ResizeKeepsTheStartSizeAndStretchesTheResultList) {
  // The start size is 706 by 441, so this adds 194 pixels across and 159 down. The result list
  // must take up all of it while the folder list keeps its 453 by 95.
  form.resize(900, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(w<ExtentListView>("liOutput")->size(), QSize(697 + 194, 277 + 159));
  EXPECT_EQ(w<ExtentListView>("liDir")->size(), QSize(453, 95));
  // Smaller than the start size in both directions, so the form stops at 706 by 441 and the result
  // list returns to 697 by 277.
  form.resize(300, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.size(), QSize(706, 441));
  EXPECT_EQ(w<ExtentListView>("liOutput")->size(), QSize(697, 277));
}

TEST_F(FormTest, FolderListButtonsReachTheirCommands) {
  auto entries = [&] { return rowsOf(w<ExtentListView>("liDir")); };
  auto select = [&](int row) { selectRow(w<ExtentListView>("liDir"), row); };
  const QString jpg = QStringLiteral("+*.jpg");
  const QString cache = QStringLiteral("-*/cache/");
  const QString picked = QStringLiteral("/picked");

  // Filters are stored in lower case behind a sign: '+' for include, '-' for exclude. "*.JPG"
  // becomes "+*.jpg".
  services.inputAnswers = {u"*.JPG", u"*/Cache/"};
  click(w<QPushButton>("btInclude"));
  click(w<QPushButton>("btExclude"));
  services.browseAnswers = {u"/picked"};
  click(w<QPushButton>("btDirBrowse"));
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), picked);
  click(w<QPushButton>("btDirAdd"));
  EXPECT_EQ(entries(), QStringList({jpg, cache, picked}));
  select(2);
  click(w<QPushButton>("btDirUp"));
  EXPECT_EQ(entries(), QStringList({jpg, picked, cache}));
  select(0);
  click(w<QPushButton>("btDirDown"));
  EXPECT_EQ(entries(), QStringList({picked, jpg, cache}));
  // Sorting follows character codes, where '+' comes before '-' and '-' before '/', so the include
  // filter leads, then the exclude filter, then the folder.
  click(w<QPushButton>("btDirSort"));
  EXPECT_EQ(entries(), QStringList({jpg, cache, picked}));
  click(w<QPushButton>("btDirRev"));
  EXPECT_EQ(entries(), QStringList({picked, cache, jpg}));

  services.fileAnswers = {(dir.path() / "list").u16string()};
  click(w<QPushButton>("btDirSave"));
  // Clearing the list asks first, so the Yes has to be waiting. The list was saved just before, in
  // its reversed order, and loading it back must give that same order.
  services.boxAnswers = {kIdYes};
  click(w<QPushButton>("btDirClear"));
  EXPECT_TRUE(entries().isEmpty());
  services.fileAnswers = {(dir.path() / "list.lst").u16string()};
  click(w<QPushButton>("btDirLoad"));
  EXPECT_EQ(entries(), QStringList({picked, cache, jpg}));
  EXPECT_GT(w<ExtentListView>("liDir")->horizontalExtent(), 10);
  select(1);
  click(w<QPushButton>("btDirRemove"));
  EXPECT_EQ(entries(), QStringList({picked, jpg}));
  // Remove hands the entry it took out to the entry field, so it can be changed and added again.
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), cache);
}

// Two buttons share "u" ("^ move &up" and "R&un!"): the key moves the focus between them and
// clicks neither.
TEST_F(FormTest, ASharedAccessKeyMovesTheFocusAndClicksNothing) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Starts the focus on neither of the two buttons that share the key, so the first press has to
  // reach btDirUp.
  w<ExtentListView>("liDir")->setFocus();
  // The third press returns to btDirUp, which shows that the focus goes round between the two.
  for (const char* next : {"btDirUp", "btRun", "btDirUp"}) {
    QTest::keyClick(&form, Qt::Key_U, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w<QPushButton>(next)) << next;
  }
  EXPECT_TRUE(lines().isEmpty());
  EXPECT_EQ(rowCount(w<ExtentListView>("liDir")), 1);
}

// F5 runs as the Run button would and Escape cancels as Cancel would, wherever the focus is,
// each only while its button is enabled.
TEST_F(FormTest, F5RunsAndEscapeCancelsWhileTheirButtonsAreEnabled) {
  struct Case {
    const char* focus;
    Qt::Key key;
    // Pressed once the run has begun; 0 for none.
    int duringRun;
    QString before;
    qsizetype lines;
    QString after;
  };
  // In order: F5 runs from the entry field; Escape does nothing while idle; Escape stops a run
  // begun by F5; a second F5 during a run is ignored because Run is disabled, and the run still
  // lists its 2 lines.
  const Case cases[] = {
      {"txDir", Qt::Key_F5, 0, QStringLiteral("mine"), 2, QStringLiteral("mine")},
      {"liOutput", Qt::Key_Escape, 0, QStringLiteral("mine"), 0, QStringLiteral("mine")},
      {"liDir", Qt::Key_F5, Qt::Key_Escape, QString(), 0, QStringLiteral("Cancel!")},
      {"btDirAdd", Qt::Key_F5, Qt::Key_F5, QString(), 2, QString()},
  };
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // A key goes to the widget with the focus, as it would from a real keyboard. If no widget has it
  // at that moment, for example while controls are disabled, the form gets the key.
  const auto press = [this](int key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &form, static_cast<Qt::Key>(key));
  };
  for (const Case& c : cases) {
    // Needed for the Escape case, which starts no run: the 2 lines of the case before it would
    // otherwise still be listed where 0 are expected.
    form.window().liOutput().clear();
    w<QLineEdit>("txDir")->setText(c.before);
    w<QWidget>(c.focus)->setFocus();
    bool pressed = false;
    services.onEvents = [&] {
      if (c.duringRun != 0 && !pressed &&
          w<QLineEdit>("txDir")->text().startsWith(QStringLiteral("listing files"))) {
        pressed = true;
        press(c.duringRun);
      }
    };
    press(c.key);
    EXPECT_EQ(pressed, c.duringRun != 0) << c.focus;
    EXPECT_EQ(lines().size(), c.lines) << c.focus;
    EXPECT_EQ(w<QLineEdit>("txDir")->text(), c.after) << c.focus;
    EXPECT_TRUE(w<QPushButton>("btRun")->isEnabled());
    EXPECT_FALSE(form.window().state().cancel().cancelled());
  }
}

// The extent is the width that the horizontal scroll bar covers. It grows with a wider line but
// stays as it is when that line goes, and the layout must come to rest after each change.
TEST_F(FormTest, RemovingALineWiderThanTheListKeepsTheExtentAndSettles) {
  // Files whose result lines are wider than the result list.
  const std::string name(150, 'n');
  const fs::path p = dir.writeFile("a/p" + name, "same");
  dir.writeFile("a/q" + name, "same");
  dir.writeFile("a/r" + name, "same");
  dir.writeFile("a/s" + name, "same");
  addFolder(dir.path() / "a");
  click(w<QPushButton>("btRun"));
  ASSERT_EQ(lines().size(), 4);
  const int outputExtent = w<ExtentListView>("liOutput")->horizontalExtent();
  ASSERT_GT(outputExtent, w<ExtentListView>("liOutput")->viewport()->width());

  struct Step {
    const char* what;
    QPushButton* button;  // null: double-click the second result line
    int select;           // the folder-list row to select first, -1 for none
    ExtentListView* list;
    bool widens;
  };
  // The steps build on each other. Row 0 is folder "a", so "add" puts the wide entry in row 1,
  // "remove" takes it from there and returns its text to the entry field, and "add again" uses
  // that text.
  const Step steps[] = {
      {"add", w<QPushButton>("btDirAdd"), -1, w<ExtentListView>("liDir"), true},
      {"remove", w<QPushButton>("btDirRemove"), 1, w<ExtentListView>("liDir"), false},
      {"add again", w<QPushButton>("btDirAdd"), -1, w<ExtentListView>("liDir"), true},
      {"clear list", w<QPushButton>("btDirClear"), -1, w<ExtentListView>("liDir"), false},
      {"wipe one", nullptr, -1, w<ExtentListView>("liOutput"), false},
      {"wipe duplicates", w<QPushButton>("btWipeIdent"), -1, w<ExtentListView>("liOutput"), false},
      {"clear log", w<QPushButton>("btClearLog"), -1, w<ExtentListView>("liOutput"), false},
  };
  w<QLineEdit>("txDir")->setText(QStringLiteral("/") + QString(80, QLatin1Char('w')));
  for (const Step& step : steps) {
    // Measured before the step, so a step that removes lines can be checked for leaving the extent
    // exactly as it was.
    const int extent = step.list->horizontalExtent();
    // Set afresh for each step, so an answer that a step did not need is not carried over to a
    // later question.
    services.boxAnswers = {kIdYes};
    if (step.select >= 0) selectRow(w<ExtentListView>("liDir"), step.select);
    if (step.button != nullptr) {
      click(step.button);
    } else {
      clickLine(1, true);
    }
    ASSERT_TRUE(settles(step.list)) << step.what;
    if (step.widens) {
      EXPECT_GT(step.list->horizontalExtent(), step.list->viewport()->width()) << step.what;
    } else {
      EXPECT_EQ(step.list->horizontalExtent(), extent) << step.what;
    }
    expectExtentShown(step.list, step.list->horizontalExtent());
  }
  // The double-click hit the second line, the duplicate q, and not the kept copy p above it.
  EXPECT_FALSE(fs::exists(p.parent_path() / ("q" + name)));
  EXPECT_EQ(rowCount(w<ExtentListView>("liOutput")), 0);
  EXPECT_EQ(w<ExtentListView>("liOutput")->horizontalExtent(), outputExtent);

  // Widths around the extent, where the bars' space decides whether the bar is needed.
  const int frameWidth = form.width() - w<ExtentListView>("liOutput")->viewport()->width();
  for (int width = outputExtent + frameWidth - 30; width <= outputExtent + frameWidth + 30;
       width += 3) {
    form.resize(width, form.height());
    ASSERT_TRUE(settles(w<ExtentListView>("liOutput"))) << width;
    expectExtentShown(w<ExtentListView>("liOutput"), outputExtent);
  }
}

TEST_F(FormTest, RunningAgainAfterALineWiderThanTheList) {
  // Enough lines for the vertical bar as well.
  const std::string name(160, 'n');
  // All 40 files have the same content, so they form one set: one kept copy and 39 duplicates, a
  // line for each.
  for (int i = 0; i < 40; ++i) dir.writeFile("a/" + std::to_string(i) + name, "same");
  addFolder(dir.path() / "a");
  click(w<QPushButton>("btRun"));
  const QStringList first = lines();
  ASSERT_EQ(first.size(), 40);
  ASSERT_GT(w<ExtentListView>("liOutput")->horizontalExtent(),
            w<ExtentListView>("liOutput")->viewport()->width());
  // This run starts with a full list that has scrolled both ways, and must empty and refill it to
  // the same lines in the same order.
  click(w<QPushButton>("btRun"));
  EXPECT_EQ(lines(), first);
  EXPECT_TRUE(settles(w<ExtentListView>("liOutput")));
  expectExtentShown(w<ExtentListView>("liOutput"),
                    w<ExtentListView>("liOutput")->horizontalExtent());
}

TEST(QtFileFilterTest, OffersBothFiltersWithQtsSyntax) {
  // The length is passed because the text holds NULs, at which a plain conversion would stop. It
  // adds up as 32 + 1 + 17 + 1 + 15 + 1 + 3 + 2 = 72, with the two closing NULs last.
  const std::u16string filter(
      u"Text Files (*.txt; *.lst; *.log)\0*.TXT;*.LST;*.LOG\0All Files (*.*)\0*.*\0\0", 72);
  // Names and patterns come in pairs divided by NULs. Semicolons between patterns become spaces,
  // ";;" parts the filters, and "*.*" turns into "*", which also matches names without a dot.
  EXPECT_EQ(qtFileFilter(filter, false),
            QStringLiteral("Text Files (*.txt; *.lst; *.log) (*.TXT *.LST *.LOG);;"
                           "All Files (*.*) (*)"));
  // With true, each pattern is followed by its lower-case form, so "*.TXT" brings "*.txt" along.
  // "*" has no letters and stays single.
  EXPECT_EQ(qtFileFilter(filter, true),
            QStringLiteral("Text Files (*.txt; *.lst; *.log) (*.TXT *.txt *.LST *.lst *.LOG "
                           "*.log);;All Files (*.*) (*)"));
}

}  // namespace
}  // namespace twinnow::testing
