/*
 * Drives the folder-list buttons by name in a window without a screen and compares the list, its
 * selection and the entry field afterwards. Questions to the user are answered from lists in
 * `ui.services`, filled before the click and used up in order; what was asked is recorded there
 * and checked at the end. Every test gets a new window, so answers and entries don't carry over.
 * The pattern prompts are also checked on their own, without a window.
 */
#include "ui/folder_list_commands.h"

#include <gtest/gtest.h>

#include "ui/main_window.h"
#include "ui/memory_window.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

class FolderListTest : public ::testing::Test {
 protected:
  FolderListTest() : ui(systemPlatform()) {}
  // Loading is checked here and not in the constructor because ASSERT_TRUE returns from its
  // function, which a constructor can't do; a failure here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(ui.window.formLoad()); }
  Lines entries() const { return MemoryWindow::texts(ui.list("liDir")); }
  MemoryWindow ui;
};

TEST_F(FolderListTest, AddAppendsOnceAndEmptiesTheField) {
  ui.setFolders({u"/data"});
  // A width the code would not compute itself, so a click that leaves the extent alone can be told
  // from one that sets it.
  ui.list("liDir").setHorizontalExtent(-1);

  ui.textBox("txDir").setText(u"");  // nothing happens, not even the extent
  ui.click("btDirAdd");
  EXPECT_EQ(ui.list("liDir").horizontalExtent(), -1);

  ui.textBox("txDir").setText(u"/data/");  // already present: the field keeps its text
  ui.click("btDirAdd");
  EXPECT_EQ(entries(), (Lines{u"/data"}));
  EXPECT_EQ(ui.textBox("txDir").text(), u"/data/");
  // Even a refused entry brings the extent up to date: "/data" has 5 characters, so 5 * 8 + 10 =
  // 50 replaces the -1.
  EXPECT_EQ(ui.list("liDir").horizontalExtent(), 5 * 8 + 10);

  ui.textBox("txDir").setText(u"/Other/Photos/");
  ui.click("btDirAdd");
  // The trailing separator is dropped before the entry is stored, which leaves 13 characters and
  // an extent of 114. The expected text goes through entryCase so that the test doesn't fix the
  // letter case itself.
  EXPECT_EQ(entries(), (Lines{u"/data", ui.entryCase(u"/Other/Photos")}));
  EXPECT_EQ(ui.textBox("txDir").text(), u"");
  EXPECT_EQ(ui.list("liDir").horizontalExtent(), 13 * 8 + 10);
  EXPECT_EQ(ui.list("liDir").listIndex(), -1);
}

TEST_F(FolderListTest, RemoveMovesTheEntryIntoTheFieldAndKeepsASelection) {
  struct Case {
    Lines before;
    std::int32_t selected;
    Lines after;
    std::int32_t selectedAfter;
    std::u16string field;
  };
  // The selection stays at the same index if an entry is still there, otherwise it moves to the
  // new last one: removing index 2 of three selects 1, removing index 0 selects the entry that
  // moved up. Removing the only entry leaves -1. Without a selection nothing is removed and the
  // field keeps its text.
  const Case cases[] = {
      {{u"a", u"b", u"c"}, 2, {u"a", u"b"}, 1, u"c"},
      {{u"a", u"b", u"c"}, 0, {u"b", u"c"}, 0, u"a"},
      {{u"a"}, 0, {}, -1, u"a"},
      {{u"a", u"b"}, -1, {u"a", u"b"}, -1, u"keep"},
  };
  for (const Case& c : cases) {
    ui.setFolders(c.before);
    ui.list("liDir").setListIndex(c.selected);
    ui.textBox("txDir").setText(u"keep");
    ui.click("btDirRemove");
    EXPECT_EQ(entries(), c.after);
    EXPECT_EQ(ui.list("liDir").listIndex(), c.selectedAfter);
    EXPECT_EQ(ui.textBox("txDir").text(), c.field);
  }
}

TEST_F(FolderListTest, MoveReverseAndSortKeepTheirSelection) {
  enum class Op { kUp, kDown, kReverse, kSort };
  struct Case {
    Op op;
    Lines before;
    std::int32_t selected;
    Lines after;
    std::int32_t selectedAfter;
  };
  // Up and Down carry the selection along with the moved entry and do nothing at the ends of the
  // list. Reverse and Sort keep the index instead: with index 1 selected, "q" before the reversal
  // becomes "r" after it. Sort goes by character code, so "+" comes before "-" and both before the
  // drive letters, and it keeps duplicates.
  const Case cases[] = {
      {Op::kUp, {u"a", u"b", u"c"}, 1, {u"b", u"a", u"c"}, 0},
      {Op::kUp, {u"a", u"b"}, 0, {u"a", u"b"}, 0},
      {Op::kUp, {u"a", u"b"}, -1, {u"a", u"b"}, -1},
      {Op::kDown, {u"a", u"b", u"c"}, 1, {u"a", u"c", u"b"}, 2},
      {Op::kDown, {u"a", u"b"}, 1, {u"a", u"b"}, 1},
      {Op::kReverse, {u"p", u"q", u"r", u"s"}, 1, {u"s", u"r", u"q", u"p"}, 1},
      {Op::kReverse, {u"p", u"q", u"r"}, -1, {u"r", u"q", u"p"}, -1},
      {Op::kReverse, {u"p"}, 0, {u"p"}, 0},
      {Op::kSort,
       {u"d:\\b", u"+*.jpg", u"-*\\tmp\\*", u"d:\\a"},
       2,
       {u"+*.jpg", u"-*\\tmp\\*", u"d:\\a", u"d:\\b"},
       2},
      {Op::kSort, {u"ab", u"a", u"b", u"a"}, -1, {u"a", u"a", u"ab", u"b"}, -1},
  };
  for (const Case& c : cases) {
    ui.setFolders(c.before);
    ui.list("liDir").setListIndex(c.selected);
    switch (c.op) {
      case Op::kUp:
        ui.click("btDirUp");
        break;
      case Op::kDown:
        ui.click("btDirDown");
        break;
      case Op::kReverse:
        ui.click("btDirRev");
        break;
      case Op::kSort:
        ui.click("btDirSort");
        break;
    }
    EXPECT_EQ(entries(), c.after);
    EXPECT_EQ(ui.list("liDir").listIndex(), c.selectedAfter);
  }
}

TEST_F(FolderListTest, ClearAsksWithTheWindowTitleAndClearsOnlyOnYes) {
  ui.setFolders({u"/a", u"/b"});
  ui.textBox("txDir").setText(u"field");
  // The first click gets No and must leave both entries; the second gets Yes.
  ui.services.boxAnswers = {kIdNo, kIdYes};
  ui.click("btDirClear");
  EXPECT_EQ(entries().size(), 2u);
  ui.click("btDirClear");
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(ui.textBox("txDir").text(), u"field");
  ASSERT_EQ(ui.services.boxes.size(), 2u);
  EXPECT_EQ(ui.services.boxes[0].prompt, u"Clear list?");
  EXPECT_EQ(ui.services.boxes[0].style, 36);
  EXPECT_EQ(ui.services.boxes[0].title, ui.frame.title());
}

TEST_F(FolderListTest, BrowsePutsTheChoiceIntoTheFieldEvenWhenCancelled) {
  // The length is given because a string built from the bare pointer would end at the first NUL:
  // 10 characters of path and 3 NULs make 13. The field must receive the 10 alone.
  ui.services.browseAnswers = {std::u16string(u"/home/user\0\0\0", 13)};
  ui.click("btDirBrowse");
  EXPECT_EQ(ui.textBox("txDir").text(), u"/home/user");
  EXPECT_TRUE(entries().empty());
  ASSERT_EQ(ui.services.browses.size(), 1u);
  EXPECT_EQ(ui.services.browses[0].prompt, u"");
  EXPECT_EQ(ui.services.browses[0].style, 81);

  // No answer is left in the list, which counts as a cancelled dialog; the field is emptied all
  // the same.
  ui.click("btDirBrowse");  // cancelled
  EXPECT_EQ(ui.textBox("txDir").text(), u"");
}

TEST_F(FolderListTest, PatternsAreAskedForAndAddedLowerCase) {
  ui.services.inputAnswers = {u"*.JPG", u"*/Temp/", u"*/temp/", u""};
  ui.click("btInclude");
  ui.click("btExclude");
  ui.click("btInclude");
  ui.textBox("txDir").setText(u"field");
  ui.click("btExclude");  // cancelled: nothing changes
  EXPECT_EQ(entries(), (Lines{u"+*.jpg", u"-*/temp/", u"+*/temp"}));
  EXPECT_EQ(ui.textBox("txDir").text(), u"field");

  ASSERT_EQ(ui.services.inputs.size(), 4u);
  // Only the choice of prompt is checked here; its exact wording is pinned down by
  // PatternPromptTest.
  EXPECT_EQ(ui.services.inputs[0].prompt, patternPrompt(true, ui.window.fs().rules()));
  EXPECT_EQ(ui.services.inputs[0].title, u"Include filter");
  EXPECT_EQ(ui.services.inputs[1].prompt, patternPrompt(false, ui.window.fs().rules()));
  EXPECT_EQ(ui.services.inputs[1].title, u"Exclude filter");
}

// The path rules are passed in, so both families are checked on whatever system the tests run on.
// The head is shared; the examples differ in their separator and between include and exclude.
TEST(PatternPromptTest, ExamplesUseTheFamilysSeparator) {
  const std::u16string head =
      u"* = none or any chars\r\n? = one char\r\n# = one digit\r\n"
      u"[CHARLIST] = one char out of CHARLIST eg. [a-d]\r\n"
      u"[!CHARLIST] = one char NOT of CHARLIST eg. [!e-g]\r\n";
  EXPECT_EQ(patternPrompt(true, PathRules(PathFamily::kNt)),
            head + u"eg. *\\temp\\*  *\\thumbs.db  *.mp4  *.mkv  *.avi");
  EXPECT_EQ(patternPrompt(false, PathRules(PathFamily::kNt)),
            head + u"eg. *\\temp\\*   *\\thumbs.db   *.ini");
  EXPECT_EQ(patternPrompt(true, PathRules(PathFamily::kPosix)),
            head + u"eg. */temp/*  */thumbs.db  *.mp4  *.mkv  *.avi");
  EXPECT_EQ(patternPrompt(false, PathRules(PathFamily::kPosix)),
            head + u"eg. */temp/*   */thumbs.db   *.ini");
}

}  // namespace
}  // namespace twinnow::testing
