#ifndef TWINNOW_TESTS_UI_QT_FORM_FIXTURE_H_
#define TWINNOW_TESTS_UI_QT_FORM_FIXTURE_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "support/temp_dir.h"
#include "ui/qt/main_form.h"
#include "ui/scripted_services.h"

namespace twinnow::testing {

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
inline bool settles(QAbstractScrollArea* list) {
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
inline QStringList rowsOf(const ExtentListView* list) {
  QCoreApplication::processEvents();
  QStringList out;
  for (int i = 0; i < list->model()->rowCount(); ++i)
    out << list->model()->index(i, 0).data().toString();
  return out;
}
inline int rowCount(const ExtentListView* list) {
  QCoreApplication::processEvents();
  return list->model()->rowCount();
}
inline QModelIndex rowAt(const ExtentListView* list, int row) {
  return list->model()->index(row, 0);
}
inline QPoint rowCenter(const ExtentListView* list, int row) {
  return list->visualRect(rowAt(list, row)).center();
}
// What a user's selection does: the row current and selected, or none.
inline void selectRow(ExtentListView* list, int row) {
  list->setCurrentIndex(row >= 0 ? rowAt(list, row) : QModelIndex());
  if (row < 0) list->selectionModel()->clearSelection();
}
inline bool noneSelected(const ExtentListView* list) {
  return list->selectionModel()->selectedIndexes().isEmpty();
}

// The horizontal bar shows the list's extent: there while it exceeds the visible width.
inline void expectExtentShown(ExtentListView* list, int extent) {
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
    const SearchResult& state = form.window().state().result();
    const FileRecord* record =
        state.record(item.data().toString().startsWith(QLatin1Char('0')) ? RecordKind::kEmpty
                                                                         : RecordKind::kFile,
                     index);
    if (record == nullptr) return QStringLiteral("(no record %1)").arg(index);
    return QString::fromStdU16String(record->path.text());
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

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_UI_QT_FORM_FIXTURE_H_
