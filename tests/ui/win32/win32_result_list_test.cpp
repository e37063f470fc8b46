// The result list at the scale of real runs: many lines drawn in batches, the end texts of a
// run that stopped short, and names with control characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_fixture.h"

namespace twinnow::testing {
namespace {

// A run of many lines, drawn in batches: the list ends with every line, each with the item data
// of its own file, the newest one selected and in sight above the horizontal bar, and the
// extent of the widest.
TEST_F(FrameTest, ManyLinesShowInBatchesWithTheirDataSelectionAndExtent) {
  constexpr int kPairs = 100;
  writePairsOfOneSize(dir, "a", kPairs);  // one size: one group, many runs
  const fs::path wide = dir.writeFile("a/" + std::string(150, 'w'), "wide copy");
  dir.writeFile("a/wide2", "wide copy");
  addFolder(dir.path() / "a");
  click("btRun");
  pump();

  HWND list = w("liOutput");
  const std::vector<std::u16string> shownLines = lines();
  const int total = 2 * kPairs + 2;
  ASSERT_EQ(static_cast<int>(shownLines.size()), total);
  for (int row = 0; row < total; ++row)
    ASSERT_EQ(recordPath(row), shownLines[row].substr(1)) << row;
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), total - 1);
  RECT client{};
  GetClientRect(list, &client);
  const auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  const auto rowHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(rowHeight, 0);
  EXPECT_LE(top, total - 1);
  EXPECT_GT(top + client.bottom / rowHeight, total - 1) << "the newest line is out of sight";

  HDC dc = GetDC(list);
  const HGDIOBJ before =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  const std::u16string widest = line(u' ', wide);
  SIZE size{};
  GetTextExtentPoint32W(dc, asWide(widest), static_cast<int>(widest.size()), &size);
  SelectObject(dc, before);
  ReleaseDC(list, dc);
  EXPECT_EQ(extent("liOutput"), size.cx + 10);
  EXPECT_GT(extent("liOutput"), client.right);
}

// A wipe (or a cancelled one) that removes most lines leaves the list showing what remains, not
// scrolled past its end.
TEST_F(FrameTest, AfterAWipeTheListShowsTheLinesThatRemain) {
  addFolder(dir.path() / "a");
  HWND list = w("liOutput");
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "whole");
    writePairsOfOneSize(dir, "a", 100);
    click("btRun");
    pump();
    ASSERT_EQ(lines().size(), 200u);
    // One file at a time, cancelled once the first has ended.
    frame.window().state().threads = 1;
    services.onEvents = [&] {
      const std::u16string shown = text("txDir");
      if (cancel && shown.starts_with(u"wiping (") && shown != u"wiping (0/100)..." &&
          enabled("btCancel")) {
        click("btCancel");
      }
    };
    services.boxAnswers = {kIdYes};
    click("btWipeIdent");
    services.onEvents = nullptr;
    pump();
    const int count = static_cast<int>(lines().size());
    ASSERT_GE(count, 100);
    if (cancel) {
      EXPECT_GT(count, 100);
    }
    RECT client{};
    GetClientRect(list, &client);
    const auto rowHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rowHeight, 0);
    const int rows = client.bottom / rowHeight;
    const auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_LE(top, std::max(0, count - rows)) << "rows shown: " << rows << ", lines: " << count;
  }
}

// The end text says why a run stopped short of its results: a full list, a folder entry that is
// not there.
TEST_F(FrameTest, AFullListAndAMissingFolderAreNamedAtTheEnd) {
  for (int i = 0; i < 3; ++i) {
    dir.writeFile("a/" + std::to_string(i) + "k", std::to_string(i));
    dir.writeFile("a/" + std::to_string(i) + "d", std::to_string(i));
  }
  addFolder(dir.path() / "a");
  addFolder(dir.path() / "gone");
  frame.window().state().lListCap = 5;
  setText("txDir", u"mine");
  click("btRun");
  EXPECT_EQ(lines().size(), 5u);
  EXPECT_EQ(text("txDir"),
            u"stopped: the result list holds at most 5 lines; 1 more was left out; folder not "
            u"found: " +
                shown(dir.path() / "gone"));
  frame.window().state().lListCap = 32767;
  click("btRun");
  EXPECT_EQ(lines().size(), 6u);
  EXPECT_EQ(text("txDir"), u"folder not found: " + shown(dir.path() / "gone"));
}

// DEL and a C1 control in a name (Windows names cannot hold C0 controls) show as symbols in its
// row; the list's commands and the log keep the name as it is.
TEST_F(FrameTest, ControlCharactersInANameShowAsSymbolsInItsRow) {
  const fs::path folder = dir.path() / "a";
  fs::create_directories(folder);
  const fs::path kept = folder / fs::path(std::u16string(u"x\x7f\x85"));
  dir.writeFile("a/y", "same");
  {
    std::ofstream out(kept, std::ios::binary);
    out << "same";
  }
  addFolder(folder);
  click("btRun");
  ASSERT_EQ(lines().size(), 2u);
  std::u16string symbols(1, u'>');
  symbols.append(shown(folder)).append(u"\\x\u2421\uFFFD");
  EXPECT_EQ(lines()[0], symbols);
  EXPECT_EQ(frame.window().liOutput().text(0), line(u'>', kept));
  EXPECT_EQ(recordPath(0), shown(kept));
  clickLine(0, false);  // the entry field shows the path itself
  EXPECT_EQ(text("txDir"), shown(kept));
}

}  // namespace
}  // namespace twinnow::testing
