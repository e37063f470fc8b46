// The result list at the scale of real runs: many lines shown in batches, Cancel while they
// are listed, the end texts of a run that stopped short, and names with control characters.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "form_fixture.h"

namespace twinnow::testing {
namespace {

// A run of many lines, shown in batches: the view ends with every line, each with the item data
// of its own file, the newest one selected and in sight, and the extent of the widest.
TEST_F(FormTest, ManyLinesShowInBatchesWithTheirDataSelectionAndExtent) {
  constexpr int kPairs = 700;
  writePairsOfOneSize(dir, "a", kPairs);  // one size: one group, many runs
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

// Wiping the duplicates drops their rows from the view at once: the rows left are the kept
// copies with their own files' data, and a selected kept copy stays selected, moved up.
TEST_F(FormTest, WipedRowsLeaveTheViewAndTheSelectionFollowsItsLine) {
  constexpr int kPairs = 40;
  writePairsOfOneSize(dir, "a", kPairs);
  addFolder(dir.path() / "a");
  ExtentListView* list = w<ExtentListView>("liOutput");
  click(w<QPushButton>("btRun"));
  ASSERT_EQ(list->model()->rowCount(), 2 * kPairs);
  clickLine(10, false);  // the kept copy of the sixth pair
  ASSERT_TRUE(lines()[10].startsWith(QLatin1Char('>')));
  const QString selected = lines()[10];
  services.boxAnswers = {kIdYes};
  click(w<QPushButton>("btWipeIdent"));

  ASSERT_EQ(list->model()->rowCount(), kPairs);
  for (int row = 0; row < kPairs; ++row) {
    EXPECT_TRUE(lines()[row].startsWith(QLatin1Char('>'))) << row;
    EXPECT_EQ(recordPath(row), lines()[row].mid(1)) << row;
  }
  EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{rowAt(list, 5)});
  EXPECT_EQ(lines()[5], selected);
}

// Cancel pressed while a group lists its many sets: the window answers between sets, the sets
// listed stay whole, and no line comes after the press.
TEST_F(FormTest, CancelWhileListingManySetsKeepsWholeSets) {
  writePairsOfOneSize(dir, "a", 50);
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

// A name holding LF is one row, and CR, ESC, DEL, a C1 control and a right-to-left override
// can be seen in it; the list, its commands and the log keep the name as it is.
TEST_F(FormTest, ControlCharactersInANameShowAsSymbolsInItsRow) {
  const fs::path kept = dir.writeFile("a/x\nb\r\x1b\x7f\xc2\x85\xe2\x80\xae", "same");
  const fs::path copy = dir.writeFile("a/y", "same");
  addFolder(dir.path() / "a");
  services.fileAnswers = {(dir.path() / "log").u16string()};
  click(w<QPushButton>("btSaveLog"));
  click(w<QPushButton>("btRun"));
  const QString folder = QString::fromStdString((dir.path() / "a").string());
  EXPECT_EQ(lines(),
            QStringList({QStringLiteral(">") + folder +
                             QString::fromUtf16(u"/x\u240Ab\u240D\u241B\u2421\uFFFD\uFFFD"),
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

}  // namespace
}  // namespace twinnow::testing
