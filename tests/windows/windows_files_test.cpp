// The file-system layer, the walker and hashing on the real Windows file services.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "files/content_compare.h"
#include "files/folder_bounds.h"
#include "files/walker.h"
#include "search/engine.h"
#include "search/hash.h"
#include "search/md5_loader.h"
#include "util/path_helpers.h"
#include "windows/family_fixture.h"

namespace twinnow::testing {
namespace {

// Runs the file-system layer, the folder walker and the hash functions on real files in a
// temporary folder, and checks them against direct Win32 calls or digests taken from the same
// bytes in memory. The fixture loads the MD5 module before each of its tests. The parameterised
// tests follow the platform family: nt() decides the form toLongPath gives a path, so expected
// paths are built through it too. What a machine may lack, such as disk room, Wine or a fitting
// code page, leads to a skip and not a failure. The tests outside the fixture work on the
// process-wide platform object, where a forced platform id stays in force until it is set again.
constexpr std::uint32_t kViewLength = 0x8000000u;
// Doubles as a view length that cuts small files into several views, because a view may start only
// at a multiple of the granularity. kViewLength, 128 MiB, holds each file hashed here in one view.
constexpr std::uint32_t kGranularity = 65536;

// Makes `file` `size` bytes long without writing them; false when the disk has no room.
bool growSparse(const std::u16string& file, std::uint64_t size) {
  // OPEN_EXISTING means that the caller has to create the file first; write access is what
  // SetEndOfFile needs.
  const HANDLE handle = CreateFileW(wideText(file), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD ignored = 0;
  // The result is ignored on purpose: where the file system has no sparse files, SetEndOfFile has
  // to find the room, and its result is what the caller gets.
  DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile sets the end at the current file pointer, so the pointer has to move first; if
  // that fails, the length is left alone.
  const bool grown = SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
  CloseHandle(handle);
  return grown;
}

// Asks for the size without opening the file. A failed query gives 0, the same as an empty file.
// The high half is widened before the shift, since a 32-bit value cannot be shifted by 32: halves
// 1 and 8 give 4294967304.
std::uint64_t sizeOf(const std::u16string& file) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wideText(file), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A repeatable pattern whose chunks differ, so a digest taken at a wrong offset shows. i * 7 alone
// repeats every 256 bytes; i / 251 breaks that. With seed 'a' (97), index 0 holds 97 and index
// 65536 holds 102, because 65536 / 251 is 261, which adds 5 modulo 256.
std::string bytes(std::size_t count, char seed) {
  std::string text(count, '\0');
  for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>(seed + i * 7 + i / 251);
  return text;
}

class WindowsFilesTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test hashes without the
    // module.
    ASSERT_TRUE(md5_.load(platform_));
  }

  std::u16string write(const std::string& relative, const std::string& content) {
    return temp_.writeFile(relative, content).u16string();
  }
  // hexToBin of the module's digest of `data`, the hash text of one view over it.
  std::u16string digestOf(const std::string& data) {
    // mdStringFix gets only a raw pointer, so the buffer must already have its 32 characters, one
    // for each hex digit of an MD5 digest.
    std::string buffer(32, ' ');
    md5_.mdStringFix(data.data(), static_cast<std::uint32_t>(data.size()), buffer.data());
    return hexToBin(std::u16string(buffer.begin(), buffer.end()));
  }
  // Returns files and folders alike, sorted, so that the order in which the system lists a folder
  // does not matter. A root that cannot be walked gives an empty list.
  std::vector<std::u16string> walk(const std::u16string& root) {
    std::vector<std::u16string> seen;
    walkFolder(fs_, root, u"*", [&](const WalkEntry& e) { seen.push_back(e.folder + e.name); });
    std::sort(seen.begin(), seen.end());
    return seen;
  }

  // Gives both the expected digests and those of hashFile, so the tests check which bytes are
  // hashed and how the digests are joined, not the MD5 algorithm itself.
  Md5Module md5_;
};

TEST_P(WindowsFilesTest, FileExistsAndTheErrorOfAnAttributeQuery) {
  const std::u16string file = write("here.txt", "x");
  struct Case {
    std::u16string path;
    bool exists;
    std::uint32_t error;  // after the query; 0 when it succeeded
  };
  const std::vector<Case> cases = {
      {file, true, 0},
      {dir(), false, 0},
      {dir() + u"\\missing.txt", false, ERROR_FILE_NOT_FOUND},
      {dir() + u"\\missing\\x.txt", false, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fs_.fileExists(c.path), c.exists);
    std::uint32_t attributes = 0;
    // The platform layer is called directly here, so the path is first brought into the family's
    // form. For the test's own folder the query succeeds with code 0 although fileExists is false:
    // that one means files only.
    EXPECT_EQ(platform_.attributes(toLongPath(c.path, nt()), &attributes).code(), c.error);
  }
  // An earlier failure must not make an existing file look doubtful.
  fs_.getFileAttr(dir() + u"\\missing\\x.txt");
  EXPECT_TRUE(fs_.fileExists(file));
}

TEST_P(WindowsFilesTest, AReadOnlyFileIsDeletedOnlyAfterItsAttributesAreReset) {
  const std::u16string file = write("locked.txt", "x");
  ASSERT_TRUE(fs_.setFileAttr(file, FILE_ATTRIBUTE_READONLY).ok());
  EXPECT_EQ(*fs_.getFileAttr(file) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  // Both layers pass the refusal on, and neither clears the attribute by itself; the caller has to
  // do that first.
  EXPECT_EQ(fs_.deleteFile(file).code(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(platform_.deleteFile(toLongPath(file, nt())).code(),
            static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs_.setFileAttr(file, kAttrNormal).ok());
  EXPECT_TRUE(fs_.deleteFile(file).ok());
  EXPECT_FALSE(fs_.fileExists(file));
}

TEST_P(WindowsFilesTest, WalksATreeInTheFamilysPathForm) {
  write("r\\a.txt", "a");
  write("r\\sub\\b.txt", "bb");
  write("r\\sub\\deeper\\c.txt", "ccc");
  // An empty folder can show up only as an entry of its own, not through a file in it.
  temp_.makeDir("r\\empty");
  const std::u16string root = toLongPath(dir() + u"\\r\\", nt());
  // The order is that of the sorted strings: a folder comes right before its content, because its
  // path is a prefix of theirs.
  EXPECT_THAT(
      walk(dir() + u"\\r"),
      ::testing::ElementsAre(root + u"a.txt", root + u"empty", root + u"sub", root + u"sub\\b.txt",
                             root + u"sub\\deeper", root + u"sub\\deeper\\c.txt"));
  // A trailing backslash on the root makes no difference, while a root that is a file or does not
  // exist gives no entries.
  EXPECT_EQ(walk(dir() + u"\\r\\"), walk(dir() + u"\\r"));
  EXPECT_TRUE(walk(dir() + u"\\r\\a.txt").empty());
  EXPECT_TRUE(walk(dir() + u"\\nothing").empty());
}

// Wine shows a Unix link to a folder as a reparse-point folder, as Windows shows a junction; the
// prefix's dosdevices holds two that lead out of it: "c:" to drive_c and "z:" to "/".
TEST_P(WindowsFilesTest, LinksAreFollowedOnlyIntoTheListedFolders) {
  write("r\\sub\\a.txt", "a");
  FolderBounds bounds(fs_);
  bounds.addRoot(dir() + u"\\r");
  EXPECT_TRUE(bounds.contains(dir() + u"\\r\\sub"));
  // Letter case does not count, and a root covers whole path components only: "r" takes in "r\sub"
  // but neither its parent nor "r-other".
  EXPECT_TRUE(bounds.contains(dir() + u"\\R"));
  EXPECT_FALSE(bounds.contains(dir()));
  EXPECT_FALSE(bounds.contains(dir() + u"\\r-other"));

  wchar_t prefix[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  // The call returns 0 for an unset variable and the needed size for a buffer that is too small;
  // in both cases prefix holds no usable text.
  if (length == 0 || length >= MAX_PATH) GTEST_SKIP() << "not under wine";
  std::u16string dosdevices =
      u"Z:" + std::u16string(reinterpret_cast<char16_t*>(prefix), length) + u"/dosdevices";
  // The prefix is a Unix path and Z: stands for the Unix root, so "/p/w" becomes
  // "Z:\p\w\dosdevices".
  std::replace(dosdevices.begin(), dosdevices.end(), u'/', u'\\');
  if (!fs_.getFileAttr(dosdevices + u"\\z:").ok()) GTEST_SKIP() << "no z:";

  FolderBounds devices(fs_);
  // With dosdevices as the only root, the targets of "c:" and "z:" lie outside the bounds, so the
  // walk has to report both links and not enter them.
  devices.addRoot(dosdevices);
  std::vector<std::u16string> folders;
  std::vector<std::u16string> links;
  WalkReports reports;
  reports.linkNotFollowed = [&](const std::u16string& link) { links.push_back(link); };
  walkFolder(
      fs_, dosdevices, u"*", [&](const WalkEntry& e) { folders.push_back(e.folder); }, devices,
      reports);
  const std::u16string root = toLongPath(dosdevices + u"\\", nt());
  // An entry from any other folder would mean that a link was entered; through "z:" the walk would
  // run over the whole Unix tree.
  for (const std::u16string& folder : folders) EXPECT_EQ(folder, root);
  // A superset is enough, since a prefix may map further drives.
  EXPECT_THAT(links, ::testing::IsSupersetOf({root + u"c:", root + u"z:"}));
}

TEST_P(WindowsFilesTest, AFileOverFourGibibytesKeepsItsHighSizeHalf) {
  const std::u16string file = write("big.bin", "");
  if (!growSparse(file, (std::uint64_t{1} << 32) + 5)) GTEST_SKIP() << "no room for a sparse file";
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // The size is 2^32 + 5, so its halves are 1 and 5; a size kept in 32 bits would come out as 5.
  walkFolder(fs_, dir(), u"*.bin", [&](const WalkEntry& e) {
    low = static_cast<std::uint32_t>(e.size);
    high = static_cast<std::uint32_t>(e.size >> 32);
  });
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(low, 5u);
  // The size is asked again through an open file, a way that does not depend on the folder
  // listing.
  const StatusOr<std::unique_ptr<ReadableFile>> opened = fs_.createFile(file);
  ASSERT_TRUE(opened.ok());
  const StatusOr<std::uint64_t> size = fs_.getOpenFileSize(**opened);
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, (std::uint64_t{1} << 32) + 5);
}

TEST_P(WindowsFilesTest, HashesThroughViewsAtGranularityOffsets) {
  EXPECT_EQ(getGranularity(platform_), kGranularity);
  // Three full chunks and five bytes, 196613 in all, so the last view is a short one.
  const std::string content = bytes(3 * kGranularity + 5, 'a');
  const std::u16string file = write("data.bin", content);
  const std::u16string empty = write("empty.bin", "");
  const auto slice = [&](std::size_t from, std::size_t length) {
    return digestOf(content.substr(from, length));
  };
  EXPECT_EQ(hashFile(fs_, file, kViewLength, md5_), digestOf(content));
  // The hash text is one digest per view, joined in order: four here, against one with
  // kViewLength. Hashes of one file therefore compare only when taken with the same view length.
  EXPECT_EQ(hashFile(fs_, file, kGranularity, md5_),
            slice(0, kGranularity) + slice(kGranularity, kGranularity) +
                slice(2 * kGranularity, kGranularity) + slice(3 * kGranularity, 5));
  // Head [0, L) and the tail from two chunks before the first multiple of L above the size.
  EXPECT_EQ(hashFileFast(fs_, file, 1000, kGranularity, md5_),
            slice(0, kGranularity) + slice(2 * kGranularity, kGranularity + 5));
  // The limit of 1048576 is above the file's 196613 bytes, so the result is one digest of
  // everything. With 1000 above, the first multiple of 65536 past the size is 262144; two chunks
  // back is 131072, so the tail has 65541 bytes and the chunk from 65536 on is not hashed.
  EXPECT_EQ(hashFileFast(fs_, file, 0x100000, kGranularity, md5_), digestOf(content));
  EXPECT_EQ(hashFile(fs_, empty, kViewLength, md5_), digestOf(""));
  // The two functions part on an empty file: hashFile gives the digest of no bytes, hashFileFast
  // the failure text.
  EXPECT_EQ(hashFileFast(fs_, empty, 0x100000, kGranularity, md5_), kHashFailureText);
  EXPECT_EQ(hashFile(fs_, dir() + u"\\missing.bin", kViewLength, md5_), kHashFailureText);
}

TEST_P(WindowsFilesTest, AFileHeldWithoutReadSharingCannotBeHashed) {
  const std::u16string file = write("held.bin", "held");
  // Share mode 0 makes every other open of the file fail until the handle is closed.
  const HANDLE holder = CreateFileW(wideText(file), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(hashFile(fs_, file, kViewLength, md5_), kHashFailureText);
  EXPECT_EQ(hashFileFast(fs_, file, 0x100000, kGranularity, md5_), kHashFailureText);
  CloseHandle(holder);
  // Succeeding once the holder is gone shows that the hold alone caused the failures.
  EXPECT_EQ(hashFile(fs_, file, kViewLength, md5_), digestOf("held"));
}

TEST_P(WindowsFilesTest, TextFilesAreWrittenAppendedAndReadBack) {
  const std::u16string file = dir() + u"\\list.lst";
  const auto put = [&](ByteFiles::OpenMode mode, const std::string& text) {
    std::unique_ptr<ByteFile> opened;
    ASSERT_TRUE(platform_.openBytes(file, mode, &opened).ok());
    EXPECT_TRUE(opened->write(text.data(), static_cast<std::int64_t>(text.size())).ok());
  };
  // Longer than the text that replaces it, 14 bytes against 5, so a kWrite that did not cut the
  // file would leave a remainder to be seen below.
  put(ByteFiles::OpenMode::kWrite, "old contents\r\n");
  put(ByteFiles::OpenMode::kWrite, "one\r\n");
  put(ByteFiles::OpenMode::kAppend, "two\r\n");
  std::unique_ptr<ByteFile> opened;
  ASSERT_TRUE(
      platform_.openBytes(toLongPath(file, nt()), ByteFiles::OpenMode::kRead, &opened).ok());
  char buffer[64];
  std::int64_t read = 0;
  std::int64_t more = 1;
  EXPECT_TRUE(opened->read(buffer, sizeof buffer, &read).ok());
  // Reading at the end succeeds with a count of 0. Since more starts at 1, a read that leaves the
  // count untouched fails the check.
  EXPECT_TRUE(opened->read(buffer + read, sizeof buffer - read, &more).ok());
  EXPECT_EQ(more, 0);
  opened.reset();
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(read)), "one\r\ntwo\r\n");
  EXPECT_FALSE(
      platform_.openBytes(dir() + u"\\missing.lst", ByteFiles::OpenMode::kRead, &opened).ok());
  EXPECT_EQ(platform_.fromNarrow(platform_.toNarrow(u"folder list 1.lst")), u"folder list 1.lst");
}

// Names beyond ASCII: the NT family carries any name through its wide routines, the 9x family
// those its ANSI code page can spell.
TEST_P(WindowsFilesTest, NamesBeyondAsciiAreWalkedHashedAndDeleted) {
  std::vector<std::u16string> names;
  for (const std::u16string name : {u"caf\u00e9 \u00c4\u00df.bin", u"\u0436\u20ac\u4e2d.bin"}) {
    BOOL lossy = FALSE;
    // With no output buffer the call only measures, and sets lossy when the code page needs its
    // default character for the name.
    WideCharToMultiByte(CP_ACP, 0, wideText(name), -1, nullptr, 0, nullptr, &lossy);
    if (nt() || !lossy) names.push_back(name);
  }
  if (names.empty()) GTEST_SKIP() << "the ANSI code page spells none of the names";
  const std::u16string folder = temp_.makeDir("names").u16string();
  for (const std::u16string& name : names) {
    // Created with the wide call directly, not through the layer under test; CREATE_NEW fails if
    // the name is already there, so two names cannot end up on one file.
    const HANDLE handle = CreateFileW(wideText(folder + u"\\" + name), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, "same", 4, &written, nullptr);
    CloseHandle(handle);
  }
  const std::vector<std::u16string> seen = walk(folder);
  for (const std::u16string& name : names) {
    const std::u16string path = toLongPath(folder + u"\\", nt()) + name;
    EXPECT_THAT(seen, ::testing::Contains(path));
    EXPECT_TRUE(fs_.fileExists(path));
    EXPECT_EQ(hashFile(fs_, path, kViewLength, md5_), digestOf("same"));
    EXPECT_TRUE(fs_.deleteFile(path).ok());
    EXPECT_FALSE(fs_.fileExists(path));
  }
}

// A live log keeps growing past the sizes a 32-bit file pointer can name.
TEST_P(WindowsFilesTest, AppendingReachesTheEndOfAFileOfFourGibibytesOrMore) {
  // The first size is the largest 32-bit value, so the three new bytes carry the end to
  // 4294967298; the second would be taken for 5 if its high half were lost.
  for (const std::uint64_t size : {std::uint64_t{0xFFFFFFFF}, (std::uint64_t{1} << 32) + 5}) {
    SCOPED_TRACE(size);
    const std::u16string file = write("huge.txt", "");
    if (!growSparse(file, size)) GTEST_SKIP() << "no room for a sparse file";
    {
      std::unique_ptr<ByteFile> opened;
      ASSERT_TRUE(platform_.openBytes(file, ByteFiles::OpenMode::kAppend, &opened).ok());
      EXPECT_TRUE(opened->write("x\r\n", 3).ok());
    }
    // Bytes written at a truncated offset would land inside the file and leave its size unchanged,
    // so the growth by 3 proves the append reached the end.
    EXPECT_EQ(sizeOf(file), size + 3);
  }
}

TWINNOW_BOTH_FAMILIES(WindowsFilesTest);

// Paths beyond MAX_PATH reach the walker, hashing and deletion through the "\\?\" form.
// What a wipe checks, on the real services: a status query later gives the size and time stamp
// the walk saw, a hard link is the same file and a copy another one, and content is compared in
// full; a saved list replaces the old one in one rename.
TEST_P(WindowsFilesTest, StatusContentAndReplacementForSafeWipesAndSaves) {
  const std::u16string p = write("s\\p.bin", bytes(70000, 'p'));
  const std::u16string q = write("s\\q.bin", bytes(70000, 'p'));
  // As long as p.bin and different in the last byte alone, so only a comparison that reads to the
  // end tells them apart.
  const std::u16string r = write("s\\r.bin", bytes(69999, 'p') + "!");
  WalkEntry seen;
  walkFolder(fs_, dir() + u"\\s", u"*", [&](const WalkEntry& e) {
    if (e.name == u"p.bin") seen = e;
  });
  const StatusOr<FileStatus> found = fs_.fileStatus(p);
  ASSERT_TRUE(found.ok());
  const FileStatus& status = *found;
  EXPECT_EQ(status.size, 70000u);
  EXPECT_EQ(status.lastWrite, seen.lastWrite);
  EXPECT_EQ(status.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // An identity has to be known before the comparisons below mean anything.
  EXPECT_TRUE(status.id.known);
  const StatusOr<FileStatus> copy = fs_.fileStatus(q);
  ASSERT_TRUE(copy.ok());
  EXPECT_NE(copy->id, status.id);
  const std::u16string link = dir() + u"\\s\\link.bin";
  // A file system or family may refuse hard links; the link check then drops out and the rest of
  // the test goes on.
  if (CreateHardLinkW(wideText(link), wideText(p), nullptr)) {
    const StatusOr<FileStatus> linked = fs_.fileStatus(link);
    ASSERT_TRUE(linked.ok());
    EXPECT_EQ(linked->id, status.id);
  }
  EXPECT_EQ(fs_.fileStatus(dir() + u"\\s\\missing.bin").status().code(),
            static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));

  const auto compare = [&](const std::u16string& a, const std::u16string& b) {
    const StatusOr<std::unique_ptr<ReadableFile>> first = fs_.openForComparing(a);
    const StatusOr<std::unique_ptr<ReadableFile>> second = fs_.openForComparing(b);
    EXPECT_TRUE(first.ok());
    EXPECT_TRUE(second.ok());
    return compareContent(**first, **second, nullptr, 4096);
  };
  EXPECT_EQ(compare(p, q), ContentMatch::kSame);
  EXPECT_EQ(compare(p, r), ContentMatch::kDifferent);
  EXPECT_EQ(fs_.openForComparing(dir() + u"\\s\\missing.bin").status().code(),
            ERROR_FILE_NOT_FOUND);

  const std::u16string list = write("my.lst", "old\r\n");
  // In the same folder as the list, so putting it in place is a rename within one volume.
  const std::u16string fresh = dir() + u"\\my.lst.new";
  {
    // The block releases the file before replaceFile, so no handle of the test is open on it
    // during the rename.
    std::unique_ptr<ByteFile> written;
    ASSERT_TRUE(platform_.openBytes(fresh, ByteFiles::OpenMode::kWrite, &written).ok());
    EXPECT_TRUE(written->write("new\r\n", 5).ok());
    EXPECT_TRUE(written->flush().ok());
  }
  EXPECT_TRUE(fs_.replaceFile(fresh, list).ok());
  EXPECT_EQ(fileContent(temp_.path() / "my.lst"), "new\r\n");
  EXPECT_FALSE(fs_.fileExists(fresh));
}

class WindowsLongPathTest : public WindowsFilesTest {
 protected:
  void TearDown() override {
    // std::filesystem cannot remove what lies beyond MAX_PATH; take the chain down first.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
      // RemoveDirectoryW takes only empty folders, hence the order from the deepest up, and
      // deep.txt has to be deleted by then.
      RemoveDirectoryW(wideText(*it));
    }
    WindowsFilesTest::TearDown();
  }
  // Outermost first, in the "\\?\" form. Its size also numbers the next folder, and a folder is
  // added only once it exists, so TearDown can remove a chain that was left half built.
  std::vector<std::u16string> folders_;
};

TEST_P(WindowsLongPathTest, WalksHashesAndDeletesBeyondMaxPath) {
  std::u16string folder = u"\\\\?\\" + dir();
  // Each round adds 42 characters: a backslash, forty 'd' and a digit. The loop ends between 320
  // and 361 characters after at most eight rounds, so the number stays a single digit.
  while (folder.size() < 320) {
    folder += u"\\" + std::u16string(40, u'd') + std::u16string(1, u'0' + folders_.size());
    ASSERT_TRUE(CreateDirectoryW(wideText(folder), nullptr));
    folders_.push_back(folder);
  }
  const std::u16string file = folder + u"\\deep.txt";
  const HANDLE handle = CreateFileW(wideText(file), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(handle, "abc", 3, &written, nullptr);
  CloseHandle(handle);

  const std::vector<std::u16string> seen = walk(dir());
  EXPECT_THAT(seen, ::testing::Contains(file));
  // The file is asked for in its plain form here and in the "\\?\" form after the deletion;
  // fileExists has to take both.
  EXPECT_TRUE(fs_.fileExists(fromLongPath(file, true)));
  EXPECT_EQ(hashFile(fs_, file, kViewLength, md5_), digestOf("abc"));
  EXPECT_EQ(hashFileFast(fs_, file, 0x100000, kGranularity, md5_), digestOf("abc"));
  EXPECT_TRUE(fs_.deleteFile(fromLongPath(file, true)).ok());
  EXPECT_FALSE(fs_.fileExists(file));

  // The 9x family's plain paths end at MAX_PATH: the first folder beyond is reported.
  win32::overrideVersionPlatformId(1);
  fs_.detectPlatform();
  std::vector<std::pair<std::u16string, NotListed>> notListed;
  WalkReports reports;
  reports.folderNotListed = [&](const std::u16string& f, NotListed why, const Status&) {
    notListed.emplace_back(f, why);
  };
  FolderBounds bounds(fs_);
  walkFolder(
      fs_, dir(), u"*", [](const WalkEntry&) {}, bounds, reports);
  // One report for the whole chain: the walk does not go on below the folder it could not list.
  ASSERT_EQ(notListed.size(), 1u);
  EXPECT_EQ(notListed[0].second, NotListed::kTooLong);
  // The added 1 is the terminating null, which counts towards the 260 characters of MAX_PATH.
  EXPECT_GE(notListed[0].first.size() + 1, 260u);
}

INSTANTIATE_TEST_SUITE_P(NtFamily, WindowsLongPathTest, ::testing::Values(2u), familyName);

TEST(WindowsPlatformTest, ReportsTheNtFamilyUnlessTheNarrowOneIsForced) {
  // Id 0 lifts the override, including one that an earlier test left set; 2 is then the system's
  // own answer.
  win32::overrideVersionPlatformId(0);
  EXPECT_EQ(systemPlatform().platformId(), 2u);
  win32::overrideVersionPlatformId(1);
  FileSystem fs(systemPlatform());
  EXPECT_FALSE(fs.detectPlatform());
  win32::overrideVersionPlatformId(0);
  EXPECT_TRUE(fs.detectPlatform());
}

TEST(WindowsPlatformTest, AFolderIdentityNeedsAFileIndex) {
  struct Case {
    std::uint32_t volume, indexHigh, indexLow;
    bool known;
  };
  // File systems without file ids report index 0 for every folder; taking that for an identity
  // would list only the first folder of a walk.
  const std::vector<Case> cases = {
      {7, 0, 5, true}, {7, 1, 0, true}, {7, 0, 0, false}, {0, 0, 0, false}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const FileIdentity identity = win32::fileIdentity(c.volume, c.indexHigh, c.indexLow);
    // One nonzero half of the index is enough, whatever the volume: {7, 0, 5} gives file 5 and {7,
    // 1, 0} gives 4294967296, while {7, 0, 0} stays unknown despite its volume.
    EXPECT_EQ(identity.known, c.known);
    if (c.known) {
      EXPECT_EQ(identity.volume, c.volume);
      EXPECT_EQ(identity.file, (std::uint64_t{c.indexHigh} << 32) | c.indexLow);
    }
  }
}

TEST(WindowsPlatformTest, TheMd5ModuleLiesBesideTheProgram) {
  EXPECT_TRUE(Md5Module::present(systemPlatform()));
}

TEST(WindowsPlatformTest, AdjustsTheBackupAndRestorePrivilegesByName) {
  Platform& platform = systemPlatform();
  EXPECT_FALSE(setPrivilege(platform, "SeNoSuchPrivilege", kPrivilegeEnabled));
  // Enabling and disabling again must leave the token usable for the next adjustment.
  for (const char* name : {"SeBackupPrivilege", "SeRestorePrivilege"}) {
    // The result is not checked, because an account may lack the privilege; only the disabling
    // afterwards has to succeed.
    setPrivilege(platform, name, kPrivilegeEnabled);
    EXPECT_TRUE(setPrivilege(platform, name, kPrivilegeDisabled)) << name;
  }
}

TEST(WindowsPlatformTest, AnInPageErrorWhileReadingAViewIsAFailedRead) {
  Platform& platform = systemPlatform();
  bool after = false;
  // A failed read of a mapped view has no return value and arrives as this structured exception;
  // the guard has to turn it into a status, or it would end the process.
  EXPECT_FALSE(
      platform.guardViewRead([] { RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 0, nullptr); }).ok());
  // The guard must work again after a caught exception, and after shows that the callback really
  // ran.
  EXPECT_TRUE(platform.guardViewRead([&] { after = true; }).ok());
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace twinnow::testing
