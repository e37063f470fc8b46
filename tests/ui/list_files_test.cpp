#include "ui/list_files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

TEST(FileExtTest, FindsTheExtensionOfTheLastName) {
  struct Case {
    std::u16string path, ext;
  };
  const Case cases[] = {
      {u"mylist.lst", u"lst"},      {u"c:\\dir.x\\name", u""},
      {u"/dir.x/name", u""},        {u"name.", u""},
      {u"a.tar.gz", u"gz"},         {u"", u""},
      {u"/tmp/.hidden", u"hidden"}, {u"noext", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(fileExt(c.path), c.ext);
}

TEST(FileDialogTest, SaveCutsTheFolderOpenKeepsItAndBothCutAtTheFirstNul) {
  ScriptedServices services;
  services.fileAnswers = {std::u16string(u"/tmp/a.lst\0junk", 15),
                          std::u16string(u"/tmp/b.lst\0\0", 12)};
  std::u16string folder = u"/tmp/";
  EXPECT_EQ(saveFileDialog(services, kFileFilter, 2, folder, u"name", u"Save"), u"/tmp/a.lst");
  EXPECT_EQ(folder, u"/tmp");
  std::u16string openFolder = u"/tmp/";
  EXPECT_EQ(openFileDialog(services, kFileFilter, 4, openFolder, u"", u"Open"), u"/tmp/b.lst");
  EXPECT_EQ(openFolder, u"/tmp/");
  ASSERT_EQ(services.dialogs.size(), 2u);
  EXPECT_TRUE(services.dialogs[0].save);
  EXPECT_EQ(services.dialogs[0].request.initialFolder, u"/tmp");
  EXPECT_EQ(services.dialogs[0].request.fileName, u"name");
  EXPECT_EQ(services.dialogs[0].request.flags, 2u);
  EXPECT_FALSE(services.dialogs[1].save);
  EXPECT_EQ(services.dialogs[1].request.initialFolder, u"/tmp/");
}

class ListFilesTest : public ::testing::Test {
 protected:
  ListFilesTest() : ui(systemPlatform()) {}
  void SetUp() override { ASSERT_TRUE(ui.window.formLoad()); }
  Lines entries() const { return MemoryWindow::texts(ui.liDir); }
  TempDir dir;
  MemoryWindow ui;
};

TEST_F(ListFilesTest, SaveAddsTheExtensionOnlyWhenTheNameHasNone) {
  dir.makeDir("old.dir");
  struct Case {
    std::string chosen, written;
  };
  const Case cases[] = {{"mylist", "mylist.lst"},
                        {"mylist.txt", "mylist.txt"},
                        {"old.dir/mylist", "old.dir/mylist.lst"},
                        {"dot.", "dot..lst"}};
  MemoryWindow::fill(ui.liDir, {u"/photos", u"+*.jpg", u"-*/tmp/"});
  for (const Case& c : cases) {
    ui.services.fileAnswers = {u16(dir.path() / c.chosen)};
    ui.window.btDirSave_Click();
    EXPECT_EQ(fileContent(dir.path() / c.written), "/photos\r\n+*.jpg\r\n-*/tmp/\r\n") << c.chosen;
  }
  const auto& request = ui.services.dialogs.back().request;
  EXPECT_TRUE(ui.services.dialogs.back().save);
  EXPECT_EQ(request.filter, kFileFilter);
  EXPECT_EQ(request.flags, 8390658u);
  EXPECT_EQ(request.title, u"Save folder list...");
  EXPECT_EQ(request.fileName, u"");
  EXPECT_EQ(request.initialFolder, u"");
}

TEST_F(ListFilesTest, SavingAnEmptyListCreatesAnEmptyFile) {
  ui.services.fileAnswers = {u16(dir.path() / "empty.lst")};
  ui.window.btDirSave_Click();
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "empty.lst"));
  EXPECT_EQ(fileContent(dir.path() / "empty.lst"), "");
}

TEST_F(ListFilesTest, LoadAddsTheMissingEntriesInFileOrder) {
  const auto file = dir.writeFile("in.lst", "/b\r\n\r\n/Photos/\r\n   \r\n/a\r\n+*.JPG\r\n");
  MemoryWindow::fill(ui.liDir, {u"/a"});
  ui.services.fileAnswers = {u16(file)};
  ui.window.btDirLoad_Click();
  EXPECT_EQ(entries(), (Lines{u"/a", u"/b", u"/Photos", u"   ", u"+*.jpg"}));
  EXPECT_EQ(ui.txDir.text(), u"");
  const auto& request = ui.services.dialogs.back().request;
  EXPECT_FALSE(ui.services.dialogs.back().save);
  EXPECT_EQ(request.flags, 8394756u);
  EXPECT_EQ(request.title, u"Load folder list...");
}

TEST_F(ListFilesTest, LastLineAlreadyPresentStaysInTheField) {
  const auto file = dir.writeFile("in.lst", "/b\n/a\n");
  MemoryWindow::fill(ui.liDir, {u"/a"});
  ui.services.fileAnswers = {u16(file)};
  ui.window.btDirLoad_Click();
  EXPECT_EQ(entries(), (Lines{u"/a", u"/b"}));
  EXPECT_EQ(ui.txDir.text(), u"/a");
}

TEST_F(ListFilesTest, SavedListLoadsBackTheSame) {
  const Lines list = {u"/x y", u"/Z", u"+*.mp4", u"-*/cache/"};
  MemoryWindow::fill(ui.liDir, list);
  ui.services.fileAnswers = {u16(dir.path() / "round")};
  ui.window.btDirSave_Click();
  ui.liDir.clear();
  ui.services.fileAnswers = {u16(dir.path() / "round.lst")};
  ui.window.btDirLoad_Click();
  EXPECT_EQ(entries(), list);
}

TEST_F(ListFilesTest, CancelledDialogsAndMissingFilesChangeNothing) {
  MemoryWindow::fill(ui.liDir, {u"/a"});
  ui.txDir.setText(u"field");
  ui.window.btDirSave_Click();  // cancelled
  ui.window.btDirLoad_Click();  // cancelled
  ui.services.fileAnswers = {u16(dir.path() / "missing.lst"), u16(dir.path())};
  ui.window.btDirLoad_Click();
  ui.window.btDirLoad_Click();  // a folder
  EXPECT_EQ(entries(), (Lines{u"/a"}));
  EXPECT_EQ(ui.txDir.text(), u"field");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace twinnow::testing
