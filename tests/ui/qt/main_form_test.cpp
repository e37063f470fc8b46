#include "ui/qt/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "support/temp_dir.h"
#include "ui/qt/qt_services.h"
#include "ui/scripted_services.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

// Scripted boxes and dialogs, real event processing.
class QtScriptedServices : public ScriptedServices {
 public:
  void doEvents() override {
    QCoreApplication::processEvents();
    ScriptedServices::doEvents();
  }
};

// Processes events until the list's viewport has kept its place for a few turns; false when it
// never does (the layout fights itself).
bool settles(QAbstractScrollArea* list) {
  int still = 0;
  for (int turn = 0; turn < 100 && still < 5; ++turn) {
    const QRect before = list->viewport()->geometry();
    QCoreApplication::processEvents();
    still = list->viewport()->geometry() == before ? still + 1 : 0;
  }
  return still >= 5;
}

// The rows a list view shows, as shown once the lines added last have been (at the next event
// round).
QStringList rowsOf(const ExtentListView* list) {
  QCoreApplication::processEvents();
  QStringList out;
  for (int i = 0; i < list->model()->rowCount(); ++i)
    out << list->model()->index(i, 0).data().toString();
  return out;
}
int rowCount(const ExtentListView* list) {
  QCoreApplication::processEvents();
  return list->model()->rowCount();
}
QModelIndex rowAt(const ExtentListView* list, int row) { return list->model()->index(row, 0); }
QPoint rowCenter(const ExtentListView* list, int row) {
  return list->visualRect(rowAt(list, row)).center();
}
// What a user's selection does: the row current and selected, or none.
void selectRow(ExtentListView* list, int row) {
  list->setCurrentIndex(row >= 0 ? rowAt(list, row) : QModelIndex());
  if (row < 0) list->selectionModel()->clearSelection();
}
bool noneSelected(const ExtentListView* list) {
  return list->selectionModel()->selectedIndexes().isEmpty();
}

// The horizontal bar shows the list's extent: there while it exceeds the visible width.
void expectExtentShown(ExtentListView* list, int extent) {
  EXPECT_EQ(list->horizontalExtent(), extent);
  const int visible = list->viewport()->width();
  EXPECT_EQ(list->horizontalScrollBar()->isVisible(), extent > visible);
  if (extent > visible) {
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), extent - visible);
  }
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form.load());
    form.show();
    QCoreApplication::processEvents();
  }

  // The widget of the control named `name`.
  template <typename W>
  W* w(const char* name) const {
    W* widget = form.widget<W>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void addFolder(const fs::path& folder) {
    w<QLineEdit>("txDir")->setText(QString::fromStdString(folder.string()));
    click(w<QPushButton>("btDirAdd"));
  }
  QStringList lines() const { return rowsOf(w<ExtentListView>("liOutput")); }
  QString line(char marker, const fs::path& file) const {
    return QChar(marker) + QString::fromStdString(file.string());
  }
  // The file the record of result line `row` names.
  QString recordPath(int row) {
    const QModelIndex item = rowAt(w<ExtentListView>("liOutput"), row);
    const int index = item.data(Qt::UserRole).toInt();
    const SearchState& state = form.window().state();
    const auto& table =
        item.data().toString().startsWith(QLatin1Char('0')) ? state.aZeroFiles : state.aFiles;
    return QString::fromStdU16String(table.at(index).sPath);
  }
  void clickLine(int row, bool twice) {
    ExtentListView* list = w<ExtentListView>("liOutput");
    const QPoint at = rowCenter(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }

  TempDir dir;
  QtScriptedServices services;
  MainForm form{services, systemPlatform()};
};

TEST_F(FormTest, ControlsStandWhereTheLayoutPutsThem) {
  struct Placement {
    const char* name;
    const char* caption;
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
  for (const Placement& place : placements) {
    auto* widget = form.findChild<QWidget*>(QString::fromUtf8(place.name));
    ASSERT_NE(widget, nullptr) << place.name;
    EXPECT_EQ(widget->geometry(),
              QRect(place.left / 15, place.top / 15, place.width / 15, place.height / 15))
        << place.name;
    if (place.caption != nullptr) {
      auto* button = qobject_cast<QAbstractButton*>(widget);
      ASSERT_NE(button, nullptr) << place.name;
      EXPECT_EQ(button->text(), QString::fromUtf8(place.caption)) << place.name;
    }
    if (previous != nullptr) {
      // The lists' scroll bars and viewports sit in the chain too.
      QWidget* next = previous->nextInFocusChain();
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

TEST_F(FormTest, RunListsTheDuplicatesAndGoesBusyAndIdle) {
  const fs::path kept = dir.writeFile("a/x", "same");
  const fs::path copy = dir.writeFile("b/y", "same");
  const fs::path zero = dir.writeFile("a/zero", "");
  dir.writeFile("a/unique", "other");
  addFolder(dir.path() / "a");
  addFolder(dir.path() / "b");

  bool sawBusy = false;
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
  EXPECT_EQ(lines(), QStringList({line('0', zero), line('>', kept), line(' ', copy)}));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(recordPath(row), lines()[row].mid(1)) << row;
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString());
  EXPECT_GT(w<ExtentListView>("liOutput")->horizontalExtent(), 10);

  clickLine(2, false);  // idle: a click shows the line's file
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(copy.string()));
  // The press selects; the release may come on another line or never.
  ExtentListView* list = w<ExtentListView>("liOutput");
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowCenter(list, 1));
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(kept.string()));
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(zero.string()));
}

TEST_F(FormTest, CancelEndsTheRunAndLeavesTheUsersText) {
  struct Case {
    QString before;
    bool cancel;
    QString after;
  };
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
      if (c.cancel && !pressed &&
          w<QLineEdit>("txDir")->text().startsWith(QStringLiteral("listing files"))) {
        pressed = true;
        click(w<QPushButton>("btCancel"));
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
    EXPECT_FALSE(form.window().state().bCancel);
  }
}

TEST_F(FormTest, CancelsAccessKeyActsInTheTurnItArrives) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  bool pressed = false;
  bool cancelledAtOnce = false;
  services.onEvents = [&] {
    if (!pressed && w<QLineEdit>("txDir")->text().startsWith(QStringLiteral("listing files"))) {
      pressed = true;
      QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
      cancelledAtOnce = !w<QPushButton>("btCancel")->isEnabled() && form.window().state().bCancel;
    }
  };
  click(w<QPushButton>("btRun"));
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(cancelledAtOnce);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QStringLiteral("Cancel!"));
  EXPECT_TRUE(lines().isEmpty());
}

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

  services.boxAnswers = {kIdNo, kIdYes};
  clickLine(2, true);  // No: nothing happens
  EXPECT_TRUE(fs::exists(r));
  clickLine(0, true);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_TRUE(fs::exists(q));
  EXPECT_EQ(lines(), QStringList({line('>', q), line(' ', r)}));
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
  for (const Case& c : {Case{w<QPushButton>("btDirSave"), "mylist.lst"},
                        Case{w<QPushButton>("btSaveLog"), "mylist.txt"}}) {
    const fs::path file = dir.writeFile(c.name, "old");
    const std::u16string typed = (dir.path() / "mylist").u16string();
    services.boxes.clear();
    services.dialogs.clear();
    // No goes back to the dialog, which is then cancelled; then Yes replaces the file.
    services.fileAnswers = {typed, u"", typed};
    services.boxAnswers = {kIdNo, kIdYes};
    click(c.button);
    EXPECT_EQ(fileContent(file), "old") << c.name;
    ASSERT_EQ(services.dialogs.size(), 2u) << c.name;
    EXPECT_EQ(services.dialogs[1].request.fileName, typed);
    click(c.button);
    EXPECT_NE(fileContent(file), "old") << c.name;
    ASSERT_EQ(services.boxes.size(), 2u) << c.name;
    EXPECT_EQ(services.boxes[0].prompt,
              QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                  .arg(QString::fromUtf8(c.name))
                  .toStdU16String());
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
    if (w<QLineEdit>("txDir")->text().startsWith(QStringLiteral("comparing"))) fs::remove(q);
  };
  click(w<QPushButton>("btRun"));
  const QStringList shown = lines();
  const int row = static_cast<int>(shown.indexOf(line('x', q)));
  ASSERT_GE(row, 0) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(recordPath(row), QString::fromStdString(q.string()));
  services.onEvents = nullptr;

  clickLine(row, true);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(q.string()));
  ASSERT_FALSE(services.boxes.empty());
  EXPECT_EQ(services.boxes.back().prompt, u"Do you want to wipe this file?\r" + q.u16string());
}

TEST_F(FormTest, ClosingDuringARunCancelsItAndClosesAfterwards) {
  dir.writeFile("a/x", "same");
  dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  bool refused = false;
  services.onEvents = [&] {
    if (!refused && !w<QPushButton>("btRun")->isEnabled()) refused = !form.close();
  };
  click(w<QPushButton>("btRun"));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(form.isVisible());  // the close waits for the run to end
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
  w<QPushButton>("btRun")->setFocus();
  click(w<QPushButton>("btRun"));
  ASSERT_TRUE(noneSelected(w<ExtentListView>("liDir")));

  const std::string entries = (dir.path() / "a").string() + "|" + (dir.path() / "b").string();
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
  form.resize(900, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(w<ExtentListView>("liOutput")->size(), QSize(697 + 194, 277 + 159));
  EXPECT_EQ(w<ExtentListView>("liDir")->size(), QSize(453, 95));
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
  click(w<QPushButton>("btDirSort"));
  EXPECT_EQ(entries(), QStringList({jpg, cache, picked}));
  click(w<QPushButton>("btDirRev"));
  EXPECT_EQ(entries(), QStringList({picked, cache, jpg}));

  services.fileAnswers = {(dir.path() / "list").u16string()};
  click(w<QPushButton>("btDirSave"));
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
  w<ExtentListView>("liDir")->setFocus();
  for (const char* next : {"btDirUp", "btRun", "btDirUp"}) {
    QTest::keyClick(&form, Qt::Key_U, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w<QPushButton>(next)) << next;
  }
  EXPECT_TRUE(lines().isEmpty());
  EXPECT_EQ(rowCount(w<ExtentListView>("liDir")), 1);
}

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
    const int extent = step.list->horizontalExtent();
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
  for (int i = 0; i < 40; ++i) dir.writeFile("a/" + std::to_string(i) + name, "same");
  addFolder(dir.path() / "a");
  click(w<QPushButton>("btRun"));
  const QStringList first = lines();
  ASSERT_EQ(first.size(), 40);
  ASSERT_GT(w<ExtentListView>("liOutput")->horizontalExtent(),
            w<ExtentListView>("liOutput")->viewport()->width());
  click(w<QPushButton>("btRun"));
  EXPECT_EQ(lines(), first);
  EXPECT_TRUE(settles(w<ExtentListView>("liOutput")));
  expectExtentShown(w<ExtentListView>("liOutput"),
                    w<ExtentListView>("liOutput")->horizontalExtent());
}

// A run of many lines, shown in batches: the view ends with every line, each with the item data
// of its own file, the newest one selected and in sight, and the extent of the widest.
TEST_F(FormTest, ManyLinesShowInBatchesWithTheirDataSelectionAndExtent) {
  constexpr int kPairs = 700;
  for (int i = 0; i < kPairs; ++i) {
    const std::string content = std::to_string(100000 + i);  // one size: one group, many runs
    dir.writeFile("a/" + std::to_string(i) + "k", content);
    dir.writeFile("a/" + std::to_string(i) + "d", content);
  }
  const fs::path wide = dir.writeFile("a/" + std::string(150, 'w'), "wide copy");
  dir.writeFile("a/wide2", "wide copy");
  addFolder(dir.path() / "a");
  ExtentListView* list = w<ExtentListView>("liOutput");
  click(w<QPushButton>("btRun"));

  const int total = 2 * kPairs + 2;
  ASSERT_EQ(list->model()->rowCount(), total);  // the run's end shows the last batch
  for (int row = 0; row < total; ++row) {
    ASSERT_EQ(recordPath(row), lines()[row].mid(1)) << row;
  }
  EXPECT_EQ(list->currentIndex().row(), total - 1);
  EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{rowAt(list, total - 1)});
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(rowAt(list, total - 1))));
  const int widest = list->fontMetrics().horizontalAdvance(line(' ', wide));
  EXPECT_NEAR(list->horizontalExtent(), widest + 10, 1);
  ASSERT_TRUE(settles(list));
  expectExtentShown(list, list->horizontalExtent());
  // The newest line stays in sight above the horizontal bar.
  const QRect last = list->visualRect(rowAt(list, total - 1));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), list->viewport()->height() - 1);
}

// Cancel pressed while a group lists its many sets: the window answers between sets, the sets
// listed stay whole, and no line comes after the press.
TEST_F(FormTest, CancelWhileListingManySetsKeepsWholeSets) {
  for (int i = 0; i < 50; ++i) {
    const std::string content = std::to_string(100000 + i);
    dir.writeFile("a/" + std::to_string(i) + "k", content);
    dir.writeFile("a/" + std::to_string(i) + "d", content);
  }
  addFolder(dir.path() / "a");
  int linesAtPress = -1;
  services.onEvents = [&] {
    const std::int32_t listed = form.window().liOutput().listCount();
    if (linesAtPress < 0 && listed >= 10) {
      linesAtPress = listed;
      click(w<QPushButton>("btCancel"));
    }
  };
  click(w<QPushButton>("btRun"));
  ASSERT_GE(linesAtPress, 10);
  EXPECT_EQ(lines().size(), linesAtPress);
  EXPECT_EQ(linesAtPress % 2, 0);
  EXPECT_LT(linesAtPress, 100);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QStringLiteral("Cancel!"));
}

// The end text says why a run stopped short of its results: a full list, a folder entry that is
// not there.
TEST_F(FormTest, AFullListAndAMissingFolderAreNamedAtTheEnd) {
  for (int i = 0; i < 3; ++i) {
    dir.writeFile("a/" + std::to_string(i) + "k", std::to_string(i));
    dir.writeFile("a/" + std::to_string(i) + "d", std::to_string(i));
  }
  addFolder(dir.path() / "a");
  addFolder(dir.path() / "gone");
  form.window().state().lListCap = 5;
  w<QLineEdit>("txDir")->setText(QStringLiteral("mine"));
  click(w<QPushButton>("btRun"));
  EXPECT_EQ(lines().size(), 5);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(),
            QStringLiteral("stopped: the result list holds at most 5 lines; 1 more was left out; "
                           "folder not found: ") +
                QString::fromStdString((dir.path() / "gone").string()));
  form.window().state().lListCap = 32767;
  click(w<QPushButton>("btRun"));
  EXPECT_EQ(lines().size(), 6);
  EXPECT_EQ(w<QLineEdit>("txDir")->text(),
            QStringLiteral("folder not found: ") +
                QString::fromStdString((dir.path() / "gone").string()));
}

// A name holding LF is one row, and CR, ESC, DEL and a C1 control can be seen in it; the list,
// its commands and the log keep the name as it is.
TEST_F(FormTest, ControlCharactersInANameShowAsSymbolsInItsRow) {
  const fs::path kept = dir.writeFile("a/x\nb\r\x1b\x7f\xc2\x85", "same");
  const fs::path copy = dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  services.fileAnswers = {(dir.path() / "log").u16string()};
  click(w<QPushButton>("btSaveLog"));
  click(w<QPushButton>("btRun"));
  const QString folder = QString::fromStdString((dir.path() / "a").string());
  EXPECT_EQ(lines(), QStringList({QStringLiteral(">") + folder +
                                      QString::fromUtf16(u"/x\u240Ab\u240D\u241B\u2421\uFFFD"),
                                  line(' ', copy)}));
  const QModelIndex first = rowAt(w<ExtentListView>("liOutput"), 0);
  EXPECT_EQ(first.data(LineModel::kRawTextRole).toString(),
            QStringLiteral(">") + QString::fromStdString(kept.string()));
  EXPECT_EQ(recordPath(0), QString::fromStdString(kept.string()));
  std::string logged(">");
  logged.append(kept.string()).append("\r\n ").append(copy.string()).append("\r\n");
  EXPECT_EQ(fileContent(dir.path() / "log.txt"), logged);
  clickLine(0, false);  // the entry field shows the path itself
  EXPECT_EQ(w<QLineEdit>("txDir")->text(), QString::fromStdString(kept.string()));
}

TEST(QtFileFilterTest, OffersBothFiltersWithQtsSyntax) {
  const std::u16string filter(
      u"Text Files (*.txt; *.lst; *.log)\0*.TXT;*.LST;*.LOG\0All Files (*.*)\0*.*\0\0", 72);
  EXPECT_EQ(qtFileFilter(filter, false),
            QStringLiteral("Text Files (*.txt; *.lst; *.log) (*.TXT *.LST *.LOG);;"
                           "All Files (*.*) (*)"));
  EXPECT_EQ(qtFileFilter(filter, true),
            QStringLiteral("Text Files (*.txt; *.lst; *.log) (*.TXT *.txt *.LST *.lst *.LOG "
                           "*.log);;All Files (*.*) (*)"));
}

}  // namespace
}  // namespace twinnow::testing
