/*
 * Checks saving and loading of folder lists with real files in a temporary folder, while the file
 * dialogs are answered from `ui.services.fileAnswers`. A save is judged by the bytes on disk, a
 * load by the entries in the list and the text left in the entry field. Failures must show one
 * message box each and leave the old state in place: the file for a save, the list for a load.
 * FailingSaveTest provokes such failures through a platform wrapper or a very small mounted disk.
 */
#include "ui/list_files.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/mount.h>
#endif

#include <fstream>

#include "support/failing_platform.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

TEST(FileExtTest, FindsTheExtensionOfTheLastName) {
  struct Case {
    std::u16string path, ext;
  };
  // Only a dot after the last separator counts, with either kind of separator, and the last such
  // dot decides: "a.tar.gz" gives "gz". A final dot gives an empty extension, and a name that
  // starts with its only dot counts as all extension.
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
  // Explicit lengths keep the NULs inside the answers: 10 characters of path, one NUL and "junk"
  // make 15; the second is 10 and two NULs.
  services.fileAnswers = {std::u16string(u"/tmp/a.lst\0junk", 15),
                          std::u16string(u"/tmp/b.lst\0\0", 12)};
  std::u16string folder = u"/tmp/";
  EXPECT_EQ(saveFileDialog(services, kFileFilter, 2, folder, u"name", u"Save"), u"/tmp/a.lst");
  // The folder is passed by reference, and saving removes its trailing separator for the caller as
  // well as in the request.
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
  Lines entries() const { return MemoryWindow::texts(ui.list("liDir")); }
  TempDir dir;
  MemoryWindow ui;
};

TEST_F(ListFilesTest, SaveAddsTheExtensionOnlyWhenTheNameHasNone) {
  // The folder must exist before the save into it. Its own dot must not be taken for an extension
  // of "mylist".
  dir.makeDir("old.dir");
  struct Case {
    std::string chosen, written;
  };
  // "dot." has an empty extension, which counts as none, so ".lst" is added after the dot it
  // already has.
  const Case cases[] = {{"mylist", "mylist.lst"},
                        {"mylist.txt", "mylist.txt"},
                        {"old.dir/mylist", "old.dir/mylist.lst"},
                        {"dot.", "dot..lst"}};
  ui.setFolders({u"/photos", u"+*.jpg", u"-*/tmp/"});
  for (const Case& c : cases) {
    ui.services.fileAnswers = {u16(dir.path() / c.chosen)};
    ui.click("btDirSave");
    EXPECT_EQ(fileContent(dir.path() / c.written), "/photos\r\n+*.jpg\r\n-*/tmp/\r\n") << c.chosen;
  }
  // This is the request of the fourth save, so the empty folder and name also show that the
  // earlier choices aren't offered again.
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
  ui.click("btDirSave");
  // Existence is checked separately because fileContent gives an empty string for a missing file
  // too.
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "empty.lst"));
  EXPECT_EQ(fileContent(dir.path() / "empty.lst"), "");
}

TEST_F(ListFilesTest, LoadAddsTheMissingEntriesInFileOrder) {
  const auto file = dir.writeFile("in.lst", "/b\r\n\r\n/Photos/\r\n   \r\n/a\r\n+*.JPG\r\n");
  ui.setFolders({u"/a"});
  ui.services.fileAnswers = {u16(file)};
  ui.click("btDirLoad");
  // The lines go in as if typed and added one by one: the empty line is skipped, "/a" is already
  // present, "/Photos/" loses its separator and the pattern becomes lower case. A line of blanks
  // isn't empty and is kept as an entry.
  EXPECT_EQ(entries(), (Lines{u"/a", u"/b", ui.entryCase(u"/Photos"), u"   ", u"+*.jpg"}));
  EXPECT_EQ(ui.textBox("txDir").text(), u"");
  const auto& request = ui.services.dialogs.back().request;
  EXPECT_FALSE(ui.services.dialogs.back().save);
  EXPECT_EQ(request.flags, 8394756u);
  EXPECT_EQ(request.title, u"Load folder list...");
}

TEST_F(ListFilesTest, LastLineAlreadyPresentStaysInTheField) {
  // Lines that end in LF alone are read like those with CR LF. "/b" is added and empties the
  // field; "/a" is refused as a duplicate and so remains there, as with the Add button.
  const auto file = dir.writeFile("in.lst", "/b\n/a\n");
  ui.setFolders({u"/a"});
  ui.services.fileAnswers = {u16(file)};
  ui.click("btDirLoad");
  EXPECT_EQ(entries(), (Lines{u"/a", u"/b"}));
  EXPECT_EQ(ui.textBox("txDir").text(), u"/a");
}

TEST_F(ListFilesTest, SavedListLoadsBackTheSame) {
  const Lines list = {u"/x y", u"/Z", u"+*.mp4", u"-*/cache/"};
  ui.setFolders(list);
  ui.services.fileAnswers = {u16(dir.path() / "round")};
  ui.click("btDirSave");
  // The list is emptied so that the entries compared below can come only from the file. The save
  // was given "round", so the load has to name "round.lst".
  ui.setFolders({});
  ui.services.fileAnswers = {u16(dir.path() / "round.lst")};
  ui.click("btDirLoad");
  EXPECT_EQ(entries(), (Lines{u"/x y", ui.entryCase(u"/Z"), u"+*.mp4", u"-*/cache/"}));
}

TEST_F(ListFilesTest, AByteOrderMarkIsNoPartOfTheFirstEntry) {
  dir.writeFile("tree/a", "same");
  dir.writeFile("tree/b", "same");
  const std::string tree = (dir.path() / "tree").string();
  const auto file = dir.writeFile("bom.lst", "\xEF\xBB\xBF" + tree + "\r\n+*\r\n");
  ui.services.fileAnswers = {u16(file)};
  ui.click("btDirLoad");
  EXPECT_EQ(entries(), (Lines{ui.entryCase(u16(tree)), u"+*"}));
  // A mark left on the first entry would name a folder that doesn't exist. The run finds the two
  // equal files, which proves that the path is usable and not merely looks right.
  ui.click("btRun");
  EXPECT_EQ(ui.list("liOutput").listCount(), 2);
}

TEST_F(ListFilesTest, SaveReplacesTheOldListAndLeavesNothingElse) {
  const auto file = dir.writeFile("my.lst", "/old\r\n/older\r\n");
#ifndef _WIN32
  // A private list stays private.
  namespace fs = std::filesystem;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
#endif
  ui.setFolders({u"/new"});
  ui.services.fileAnswers = {u16(file)};
  ui.click("btDirSave");
  EXPECT_EQ(fileContent(file), "/new\r\n");
#ifndef _WIN32
  // Would fail if the save put a new file with default permissions in place of the old one.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
  // One entry in the folder means that no temporary file remains beside the list.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(ui.services.boxes.empty());
}

// A save that fails part way (a full disk, or a write error that shows only when flushing)
// leaves the list that was there before, says so, and leaves nothing else behind.
class FailingSaveTest : public ::testing::Test {
 protected:
  FailingSaveTest() : failing(systemPlatform()), ui(failing) {}
  void SetUp() override { ASSERT_TRUE(ui.window.formLoad()); }
  void TearDown() override {
#ifdef __linux__
    // Runs before the members are destroyed, since TempDir can't remove a folder that is still a
    // mount point. MNT_DETACH detaches it even if something in it is still open.
    if (!disk.empty()) ::umount2(disk.c_str(), MNT_DETACH);
#endif
  }
  // `folder` holds the old list; the window holds 600 long entries to save over it.
  std::filesystem::path prepare(const std::filesystem::path& folder) {
    const auto file = folder / "my.lst";
    // The unnamed stream is closed at the end of this statement, so the old list is in the file
    // before the save starts.
    std::ofstream(file, std::ios::binary) << "/old\r\n";
    // A test may prepare more than once, and expectOldListKept wants exactly one box for each
    // attempt.
    ui.services.boxes.clear();
    std::vector<std::u16string> entries;
    // With CR LF an entry takes 103 to 105 bytes: 10 * 103 + 90 * 104 + 500 * 105 = 62890 in all,
    // far more than the 16k disk of AFullDiskKeepsTheOldList can hold.
    for (int i = 0; i < 600; ++i) {
      entries.push_back(std::u16string(100, u'n').append(u16(std::to_string(i))));
    }
    ui.setFolders(entries);
    ui.services.fileAnswers = {u16(file)};
    return file;
  }
  void expectOldListKept(const std::filesystem::path& file) {
    EXPECT_EQ(fileContent(file), "/old\r\n");
    // Counts everything beside the list as well, so `file` must be the only thing in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    ASSERT_EQ(ui.services.boxes.size(), 1u);
    EXPECT_EQ(ui.services.boxes[0].prompt,
              std::u16string(u"The folder list could not be saved to\r")
                  .append(u16(file))
                  .append(u"\rA list that was already there is left as it was."));
    EXPECT_EQ(ui.services.boxes[0].style, kMbOk | kMbIconError);
    EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
  }

  // Declared before `ui` because members are built in this order and `ui` is constructed from it.
  FailingPlatform failing;
  MemoryWindow ui;
  TempDir dir;
  std::filesystem::path disk;
};

TEST_F(FailingSaveTest, AFailedWriteOrFlushKeepsTheOldList) {
  failing.failWritesAfter(191);
  const auto file = prepare(dir.path());
  ui.click("btDirSave");
  expectOldListKept(file);

  failing.failWritesAfter(-1);
  // Now the error comes from the flush and not from a write, so a save that checks its writes
  // alone would replace the old list.
  failing.failFlush = true;
  prepare(dir.path());
  ui.click("btDirSave");
  expectOldListKept(file);
}

TEST_F(FailingSaveTest, AFullDiskKeepsTheOldList) {
#ifdef __linux__
  const auto folder = dir.makeDir("disk");
  // A refused mount skips the test while `disk` is still empty, so TearDown has nothing to
  // unmount.
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "mounting a small disk needs root";
  }
  disk = folder;
  // Prepared after mounting, because a file written to the folder earlier would be hidden under
  // the mounted disk.
  const auto file = prepare(folder);
  ui.click("btDirSave");
  expectOldListKept(file);
#else
  GTEST_SKIP() << "small disks are mounted on Linux only";
#endif
}

// A bad file adds none of its lines and says why; the entry field keeps what it held.
TEST_F(ListFilesTest, AFileWithANulIsReportedAndChangesNothing) {
  // The length keeps the NUL in the text: 4 bytes for the first line, 1 for the NUL and 4 for each
  // of the other two make 13.
  const auto file = dir.writeFile("bad.lst", std::string("/b\r\n\0/c\r\n/d\r\n", 13));
  ui.setFolders({u"/a"});
  ui.textBox("txDir").setText(u"field");
  ui.services.fileAnswers = {u16(file)};
  ui.click("btDirLoad");
  // "/b" comes before the bad line and is still not added, so the file has to be checked to its
  // end before the list is touched.
  EXPECT_EQ(entries(), (Lines{u"/a"}));
  EXPECT_EQ(ui.textBox("txDir").text(), u"field");
  ASSERT_EQ(ui.services.boxes.size(), 1u);
  EXPECT_EQ(ui.services.boxes[0].prompt,
            std::u16string(u"The folder list could not be loaded from\r")
                .append(u16(file))
                .append(u"\rline 2 holds a NUL character (UTF-16 text needs a byte-order mark)"
                        u"\rThe list is left as it was."));
  EXPECT_EQ(ui.services.boxes[0].style, kMbOk | kMbIconError);
  EXPECT_EQ(ui.services.boxes[0].title, u"Twinnow");
}

TEST_F(ListFilesTest, CancelledDialogsAndMissingFilesChangeNothing) {
  ui.setFolders({u"/a"});
  ui.textBox("txDir").setText(u"field");
  ui.click("btDirSave");  // cancelled
  ui.click("btDirLoad");  // cancelled
  // The first load gets a path that doesn't exist, the second a folder. The two clicks before had
  // no answer to take, which counts as cancelling and shows no box.
  ui.services.fileAnswers = {u16(dir.path() / "missing.lst"), u16(dir.path())};
  ui.click("btDirLoad");
  ui.click("btDirLoad");  // a folder
  EXPECT_EQ(entries(), (Lines{u"/a"}));
  EXPECT_EQ(ui.textBox("txDir").text(), u"field");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // The two loads that found no list say so, each naming what was picked.
  ASSERT_EQ(ui.services.boxes.size(), 2u);
  // Only the start is compared, up to the path and the "\r" after it; the reason that follows is
  // left open.
  EXPECT_TRUE(ui.services.boxes[0].prompt.starts_with(
      u"The folder list could not be loaded from\r" + u16(dir.path() / "missing.lst") + u"\r"));
  EXPECT_TRUE(ui.services.boxes[1].prompt.starts_with(
      u"The folder list could not be loaded from\r" + u16(dir.path()) + u"\r"));
}

}  // namespace
}  // namespace twinnow::testing
