// Reading batches of listed files on the real Windows backend: files of one folder are opened
// by name relative to a handle of it, and each must come out as an open by its whole path gives
// it (bytes, whether it opened, the failure's code).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "files/win32/platform_win32.h"
#include "util/utf8.h"
#include "windows/family_fixture.h"

namespace twinnow::testing {
namespace {

using win32::FolderTable;
using win32::OpenedBy;

// Creates the file `path` (any form CreateFileW takes) holding `content`; false when the system
// refuses the name.
bool put(const std::u16string& path, std::string_view content) {
  const HANDLE handle = CreateFileW(wideText(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(handle);
  return written == content.size();
}

struct Batch {
  std::vector<ListedRead> reads;
  std::vector<std::string> buffers;

  void add(const std::u16string& path, std::int64_t length) {
    buffers.emplace_back(static_cast<std::size_t>(length), '\0');
    reads.emplace_back();
    reads.back().path = path;
    reads.back().length = length;
  }
  void prepare() {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      reads[i].buffer = buffers[i].data();
      reads[i].opened = false;
      reads[i].count = -1;
      reads[i].status = Status::failure(kErrorNotSupported);
    }
  }
  std::string got(std::size_t i) const {
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(reads[i].count, 0));
    return std::string(buffers[i].data(), std::min(count, buffers[i].size()));
  }
};

class WindowsBatchReadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // std::filesystem cannot remove what lies beyond MAX_PATH; take it down first.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (!DeleteFileW(wideText(*it))) RemoveDirectoryW(wideText(*it));
    }
    win32::overrideVersionPlatformId(0);
  }
  // The temporary folder as a plain path, without a trailing separator, and in long-path form.
  std::u16string dir() const { return cutSlash(temp_.path().u16string()); }
  std::u16string longDir() const { return toLongPath(dir(), true); }

  Platform& platform_ = systemPlatform();
  TempDir temp_;
  std::vector<std::u16string> made_;
};

TEST_F(WindowsBatchReadTest, FilesOfOneFolderOpenByNameAndGiveWhatTheirWholePathGives) {
  win32::overrideVersionPlatformId(2);
  const std::u16string in = longDir() + u"\\";
  const std::string content(100, 'c');
  const std::string longer(5000, 'l');
  ASSERT_TRUE(put(in + u"exact", content));
  ASSERT_TRUE(put(in + u"longer", longer));
  ASSERT_TRUE(put(in + u"empty", ""));
  ASSERT_TRUE(put(in + u"Upper.Txt", "upper"));
  // A name beyond the BMP, in UTF-16 a surrogate pair.
  ASSERT_TRUE(put(in + u"\U0001F600 \u00e9.bin", "astral"));
  ASSERT_TRUE(CreateDirectoryW(wideText(in + u"sub"), nullptr));
  ASSERT_TRUE(put(in + u"sub\\alone", "alone"));
  ASSERT_TRUE(put(in + u"locked", "locked"));
  const HANDLE holder = CreateFileW(wideText(in + u"locked"), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Beyond MAX_PATH, two files of one folder.
  std::u16string deep = longDir();
  while (deep.size() < 320) {
    deep += u"\\" + std::u16string(40, u'd') + std::u16string(1, u'0' + made_.size());
    ASSERT_TRUE(CreateDirectoryW(wideText(deep), nullptr));
    made_.push_back(deep);
  }
  for (const char16_t* name : {u"\\deep1", u"\\deep2"}) {
    ASSERT_TRUE(put(deep + name, "deep"));
    made_.push_back(deep + name);
  }

  struct Case {
    std::u16string path;
    std::int64_t length;
    OpenedBy how;
    bool opened;
    bool ok;
    std::string got;
  };
  const Case cases[] = {
      {in + u"exact", 101, OpenedBy::kFolder, true, true, content},
      {in + u"longer", 101, OpenedBy::kFolder, true, true, longer.substr(0, 101)},
      {in + u"empty", 1, OpenedBy::kFolder, true, true, ""},
      // Names are compared without case, as by the whole path.
      {in + u"uPPER.tXT", 10, OpenedBy::kFolder, true, true, "upper"},
      {in + u"\U0001F600 \u00e9.bin", 10, OpenedBy::kFolder, true, true, "astral"},
      // Opened (folders open too), but a folder has nothing to read.
      {in + u"sub", 10, OpenedBy::kFolder, true, false, ""},
      // Failures come from the whole path's open.
      {in + u"missing", 10, OpenedBy::kPath, false, false, ""},
      {in + u"locked", 10, OpenedBy::kPath, false, false, ""},
      // The only file of its folder in the batch, not worth a folder's open, and a path not in
      // long-path form, which the whole-path open normalises.
      {in + u"sub\\alone", 10, OpenedBy::kPath, true, true, "alone"},
      {dir() + u"\\exact", 101, OpenedBy::kPath, true, true, content},
      {deep + u"\\deep1", 10, OpenedBy::kFolder, true, true, "deep"},
      {deep + u"\\deep2", 10, OpenedBy::kFolder, true, true, "deep"},
  };
  Batch batch;
  for (const Case& c : cases) batch.add(c.path, c.length);
  batch.prepare();
  std::vector<OpenedBy> how(batch.reads.size(), OpenedBy::kPath);
  win32::readListedFiles(platform_, nullptr, batch.reads.data(), batch.reads.size(), how.data());
  Batch byPath = batch;
  byPath.prepare();
  platform_.Platform::readListedFiles(byPath.reads.data(), byPath.reads.size());
  CloseHandle(holder);

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const ListedRead& one = batch.reads[i];
    SCOPED_TRACE(utf16ToUtf8(c.path));
    EXPECT_EQ(how[i], c.how);
    EXPECT_EQ(one.opened, c.opened);
    EXPECT_EQ(one.status.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(batch.got(i), c.got);
    }
    EXPECT_EQ(one.opened, byPath.reads[i].opened);
    EXPECT_EQ(one.status.code(), byPath.reads[i].status.code());
    EXPECT_EQ(batch.got(i), byPath.got(i));
  }
  EXPECT_EQ(batch.reads[6].status.code(), kErrorFileNotFound);
  EXPECT_EQ(batch.reads[7].status.code(), kErrorSharingViolation);
}

// A run's table: a folder met with one file is opened when it comes again, kept for the later
// batches, and closed with the table; past its room, several files of one folder in a batch
// still share a handle, which goes with the batch.
TEST_F(WindowsBatchReadTest, ARunsTableOpensAFolderAtItsSecondFileAndClosesItWhenItGoes) {
  win32::overrideVersionPlatformId(2);
  const std::u16string in = longDir() + u"\\";
  for (const char16_t* folder : {u"x", u"y", u"z"}) {
    ASSERT_TRUE(CreateDirectoryW(wideText(in + folder), nullptr));
    for (const char16_t* name : {u"\\1", u"\\2", u"\\3"}) {
      ASSERT_TRUE(put(in + folder + name, "content"));
    }
  }
  DWORD handlesBefore = 0;
  const bool counted = GetProcessHandleCount(GetCurrentProcess(), &handlesBefore) != 0;
  {
    FolderTable table(2);
    const auto read = [&](std::vector<std::u16string> paths) {
      Batch batch;
      for (const std::u16string& path : paths) batch.add(in + path, 10);
      batch.prepare();
      std::vector<OpenedBy> how(batch.reads.size(), OpenedBy::kPath);
      win32::readListedFiles(platform_, &table, batch.reads.data(), batch.reads.size(), how.data());
      for (std::size_t i = 0; i < batch.reads.size(); ++i) {
        EXPECT_EQ(batch.got(i), "content") << utf16ToUtf8(paths[i]);
      }
      return how;
    };
    const OpenedBy path = OpenedBy::kPath;
    const OpenedBy folder = OpenedBy::kFolder;
    EXPECT_EQ(read({u"x\\1"}), std::vector<OpenedBy>{path});
    EXPECT_EQ(read({u"x\\2"}), std::vector<OpenedBy>{folder});
    EXPECT_EQ(read({u"y\\1", u"x\\3", u"y\\2"}), (std::vector<OpenedBy>{folder, folder, folder}));
    // The table is full (x, y): z is never remembered.
    EXPECT_EQ(read({u"z\\1"}), std::vector<OpenedBy>{path});
    EXPECT_EQ(read({u"z\\2"}), std::vector<OpenedBy>{path});
    EXPECT_EQ(read({u"z\\3", u"z\\1", u"y\\3"}), (std::vector<OpenedBy>{folder, folder, folder}));
  }
  // Wine counts no handles (0 both times).
  DWORD handlesAfter = 0;
  if (counted && GetProcessHandleCount(GetCurrentProcess(), &handlesAfter)) {
    EXPECT_EQ(handlesAfter, handlesBefore);
  }
}

// A folder the table holds that is moved meanwhile is still read through its handle; a name
// not found there is opened by the whole path, which now names a file of a new folder.
TEST_F(WindowsBatchReadTest, AFolderMovedMidRunIsReadWhereItWentAndANewOneByItsPath) {
  win32::overrideVersionPlatformId(2);
  const std::u16string in = longDir() + u"\\";
  ASSERT_TRUE(CreateDirectoryW(wideText(in + u"moved"), nullptr));
  for (const char16_t* name : {u"1", u"2", u"3"}) ASSERT_TRUE(put(in + u"moved\\" + name, "old"));
  FolderTable table(8);
  const auto read = [&](const std::u16string& name, std::string* got) {
    Batch batch;
    batch.add(in + u"moved\\" + name, 10);
    batch.prepare();
    OpenedBy how = OpenedBy::kPath;
    win32::readListedFiles(platform_, &table, batch.reads.data(), 1, &how);
    *got = batch.reads[0].status.ok() ? batch.got(0) : "failed";
    return how;
  };
  std::string got;
  EXPECT_EQ(read(u"1", &got), OpenedBy::kPath);
  EXPECT_EQ(read(u"2", &got), OpenedBy::kFolder);
  ASSERT_TRUE(MoveFileW(wideText(in + u"moved"), wideText(in + u"elsewhere")));
  ASSERT_TRUE(CreateDirectoryW(wideText(in + u"moved"), nullptr));
  ASSERT_TRUE(put(in + u"moved\\4", "new"));

  EXPECT_EQ(read(u"3", &got), OpenedBy::kFolder);
  EXPECT_EQ(got, "old");
  EXPECT_EQ(read(u"4", &got), OpenedBy::kPath);
  EXPECT_EQ(got, "new");
  EXPECT_EQ(read(u"5", &got), OpenedBy::kPath);
  EXPECT_EQ(got, "failed");
  // Larger files are opened the same way.
  const auto content = [&](const std::u16string& name, FolderTable* folders) {
    std::unique_ptr<ReadableFile> file;
    char buffer[8];
    std::int64_t count = 0;
    if (!win32::openListedFile(folders, in + u"moved\\" + name, &file).ok() ||
        !file->read(buffer, sizeof buffer, &count).ok()) {
      return std::string("failed");
    }
    return std::string(buffer, static_cast<std::size_t>(count));
  };
  EXPECT_EQ(content(u"1", &table), "old");
  EXPECT_EQ(content(u"1", nullptr), "failed");
  EXPECT_EQ(content(u"4", &table), "new");
}

// A listing lends the handle it opened its folder by to the run's table, which then serves the
// folder's first file too; a table without room leaves the handle to the listing.
TEST_F(WindowsBatchReadTest, AListedFolderLentToTheTableServesEvenItsFirstFile) {
  win32::overrideVersionPlatformId(2);
  const std::u16string in = longDir() + u"\\";
  ASSERT_TRUE(CreateDirectoryW(wideText(in + u"lent"), nullptr));
  ASSERT_TRUE(put(in + u"lent\\1", "lent"));
  for (const std::size_t room : {std::size_t{8}, std::size_t{0}}) {
    SCOPED_TRACE(room);
    FolderTable table(room);
    std::unique_ptr<FolderListing> listing;
    ASSERT_TRUE(platform_.listFolder(in + u"lent\\", &listing).ok());
    EXPECT_TRUE(listing->folder().known);
    listing->keepFolderIn(&table);
    listing.reset();
    Batch batch;
    batch.add(in + u"lent\\1", 10);
    batch.prepare();
    OpenedBy how = OpenedBy::kPath;
    win32::readListedFiles(platform_, &table, batch.reads.data(), 1, &how);
    EXPECT_EQ(how, room > 0 ? OpenedBy::kFolder : OpenedBy::kPath);
    EXPECT_EQ(batch.got(0), "lent");
  }
}

// Names NTFS keeps but UTF-16 text cannot pair up: the relative open carries them unchanged.
TEST_F(WindowsBatchReadTest, UnpairedSurrogateNamesOpenByName) {
  win32::overrideVersionPlatformId(2);
  const std::u16string in = longDir() + u"\\";
  const std::u16string names[] = {std::u16string(u"a") + char16_t{0xD800} + u".bin",
                                  std::u16string(u"b") + char16_t{0xDC00} + u".bin"};
  for (const std::u16string& name : names) {
    if (!put(in + name, "odd")) GTEST_SKIP() << "the file system refuses unpaired surrogates";
    made_.push_back(in + name);
  }
  Batch batch;
  for (const std::u16string& name : names) batch.add(in + name, 10);
  batch.prepare();
  std::vector<OpenedBy> how(batch.reads.size(), OpenedBy::kPath);
  win32::readListedFiles(platform_, nullptr, batch.reads.data(), batch.reads.size(), how.data());
  for (std::size_t i = 0; i < batch.reads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(how[i], OpenedBy::kFolder);
    ASSERT_TRUE(batch.reads[i].status.ok());
    EXPECT_EQ(batch.got(i), "odd");
  }
}

// The 9x family has no NtCreateFile to take: every file goes by its path, through the narrow
// routines.
TEST_F(WindowsBatchReadTest, TheNarrowFamilyOpensEachFileByItsPath) {
  win32::overrideVersionPlatformId(1);
  const std::u16string in = dir() + u"\\";
  ASSERT_TRUE(put(in + u"one", "one"));
  ASSERT_TRUE(put(in + u"two", "two"));
  Batch batch;
  batch.add(in + u"one", 10);
  batch.add(in + u"two", 10);
  batch.add(in + u"missing", 10);
  batch.prepare();
  std::vector<OpenedBy> how(batch.reads.size(), OpenedBy::kFolder);
  win32::readListedFiles(platform_, nullptr, batch.reads.data(), batch.reads.size(), how.data());
  EXPECT_EQ(how, std::vector<OpenedBy>(3, OpenedBy::kPath));
  EXPECT_EQ(batch.got(0), "one");
  EXPECT_EQ(batch.got(1), "two");
  EXPECT_FALSE(batch.reads[2].opened);
  EXPECT_EQ(batch.reads[2].status.code(), kErrorFileNotFound);
}

}  // namespace
}  // namespace twinnow::testing
