/*
 * Checks the path operations of FileSystem against a scripted platform, run as the NT and as the
 * 9x family, and then against the real backend with files in a temporary folder. detectPlatform
 * comes before the other calls, because the family it finds decides the form in which paths reach
 * the platform; the fixture calls it in its constructor and the real-backend tests call it
 * themselves. The scripted tests can also read the call log and plant errors, sizes and leftover
 * error codes, while the real ones judge by results alone.
 */
#include "files/file_system.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

using testing::FakePlatform;

// The test is for the bit, not for equality: 2, 3 and 6 are 10, 11 and 110 in binary and have it
// set, while 0 and 1 do not. bIsNT must then repeat the answer that detectPlatform gave.
TEST(DetectPlatformTest, NtIsThePlatformIdBitTwo) {
  const struct {
    std::uint32_t id;
    bool nt;
  } cases[] = {{2, true}, {1, false}, {0, false}, {3, true}, {6, true}};
  for (const auto& c : cases) {
    FakePlatform fake(c.id);
    FileSystem fs(fake);
    EXPECT_EQ(fs.detectPlatform(), c.nt) << c.id;
    EXPECT_EQ(fs.bIsNT(), c.nt) << c.id;
  }
}

// The fake has to stay declared before the file system, since members are built in that order and
// the second is constructed from the first. The constructor's detectPlatform leaves one platformId
// call in the log.
class FakeFileSystemTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  FakeFileSystemTest() : fake_(GetParam()), fs_(fake_) { fs_.detectPlatform(); }
  // Equality is enough here because the suite is run with 2 and 1 only.
  bool nt() const { return GetParam() == 2; }

  FakePlatform fake_;
  FileSystem fs_;
};

// Each path operation reaches the platform once, with the path in the family's form.
TEST_P(FakeFileSystemTest, PathOperationsUseTheFamilysRoutineAndPathForm) {
  fake_.addFile(u"C:\\d\\caf\u00e9.txt", "x");
  // The share holds no file f, and deleteFile removes the file on C: halfway through the
  // operations. Neither matters, as the results are ignored and only the logged call is compared.
  fake_.addShare(u"\\\\srv\\share");
  const struct {
    std::u16string path;
    std::u16string ntForm;
  } paths[] = {
      {u"C:\\d\\caf\u00e9.txt", u"\\\\?\\C:\\d\\caf\u00e9.txt"},
      {u"\\\\?\\C:\\d\\caf\u00e9.txt", u"\\\\?\\C:\\d\\caf\u00e9.txt"},
      {u"\\\\srv\\share\\f", u"\\\\?\\UNC\\srv\\share\\f"},
  };
  const struct {
    const char* routine;
    std::function<void(FileSystem&, const std::u16string&)> call;
  } operations[] = {
      {"attributes", [](FileSystem& fs, const auto& p) { fs.getFileAttr(p); }},
      {"setAttributes", [](FileSystem& fs, const auto& p) { fs.setFileAttr(p, 0x20); }},
      {"deleteFile", [](FileSystem& fs, const auto& p) { fs.deleteFile(p); }},
      {"openForReading", [](FileSystem& fs, const auto& p) { fs.createFile(p); }},
      {"openListedFile", [](FileSystem& fs, const auto& p) { fs.openListedFile(p); }},
  };
  for (const auto& op : operations) {
    for (const auto& p : paths) {
      // The long-path form belongs to NT, so the 9x run leaves it out.
      if (!nt() && p.path.starts_with(u"\\\\?\\")) continue;
      // Drops the constructor's platformId call and those of earlier rounds, so that the count of
      // 1 covers this operation alone.
      fake_.clearCalls();
      op.call(fs_, p.path);
      ASSERT_EQ(fake_.calls().size(), 1u) << op.routine;
      EXPECT_EQ(fake_.calls()[0].name, op.routine);
      // The fake logs narrow arguments decoded from Latin-1, so both read as the same text.
      EXPECT_EQ(fake_.calls()[0].argument, nt() ? p.ntForm : p.path) << op.routine;
    }
  }
}

TEST_P(FakeFileSystemTest, EmptyPathsNeverReachThePlatform) {
  // Unequal values other than zero, so that a write to either half through the null file would
  // show.
  std::uint32_t low = 7, high = 9;
  EXPECT_EQ(fs_.getFileAttr(u""), kInvalidAttributes);
  EXPECT_FALSE(fs_.setFileAttr(u"", kAttrNormal));
  EXPECT_FALSE(fs_.deleteFile(u""));
  EXPECT_EQ(fs_.createFile(u""), nullptr);
  EXPECT_EQ(fs_.openListedFile(u""), nullptr);
  EXPECT_FALSE(fs_.fileExists(u""));
  fs_.getOpenFileSize(nullptr, low, high);
  EXPECT_EQ(low, 7u);
  EXPECT_EQ(high, 9u);
  // detectPlatform is the only call so far.
  ASSERT_EQ(fake_.calls().size(), 1u);
  EXPECT_EQ(fake_.calls()[0].name, "platformId");
}

TEST_P(FakeFileSystemTest, WipeSequenceClearsReadOnlyThenDeletes) {
  fake_.addFile(u"C:\\d\\ro.txt", "x", kAttrReadOnly);
  EXPECT_EQ(fs_.getFileAttr(u"C:\\d\\ro.txt"), kAttrReadOnly);
  // The read-only attribute blocks deletion until setFileAttr replaces it. After the real
  // deletion, the same three operations must all report failure.
  EXPECT_FALSE(fs_.deleteFile(u"C:\\d\\ro.txt"));
  EXPECT_TRUE(fs_.setFileAttr(u"C:\\d\\ro.txt", kAttrNormal));
  EXPECT_EQ(fs_.getFileAttr(u"C:\\d\\ro.txt"), kAttrNormal);
  EXPECT_TRUE(fs_.deleteFile(u"C:\\d\\ro.txt"));
  EXPECT_FALSE(fake_.exists(u"C:\\d\\ro.txt"));
  EXPECT_FALSE(fs_.deleteFile(u"C:\\d\\ro.txt"));
  EXPECT_FALSE(fs_.setFileAttr(u"C:\\d\\ro.txt", kAttrNormal));
  EXPECT_EQ(fs_.getFileAttr(u"C:\\d\\ro.txt"), kInvalidAttributes);
}

TEST_P(FakeFileSystemTest, OpenFileSizeGivesBothHalves) {
  fake_.addFile(u"C:\\big.bin");
  // The size is 5 * 2^32 + 17 = 21,474,836,497, too large for 32 bits, so the high half is 5 and
  // the low half 17. It is set without writing such content.
  fake_.setSize(u"C:\\big.bin", (std::uint64_t{5} << 32) | 17);
  std::unique_ptr<ReadableFile> file = fs_.createFile(u"C:\\big.bin");
  ASSERT_NE(file, nullptr);
  std::uint32_t low = 0, high = 0;
  fs_.getOpenFileSize(file.get(), low, high);
  EXPECT_EQ(low, 17u);
  EXPECT_EQ(high, 5u);
  EXPECT_EQ(fs_.createFile(u"C:\\missing.bin"), nullptr);
}

// A successful attributes call leaves the last error as it was, and fileExists looks at that code
// too. The same file therefore counts as existing after a leftover 0, 2 or 5, but not after 3 or
// 32. A folder does not count even after 0.
TEST_P(FakeFileSystemTest, FileExistsDependsOnKindAndLastError) {
  fake_.addFile(u"C:\\d\\f.txt", "x");
  fake_.addFile(u"C:\\d\\locked.txt", "x");
  fake_.setError(u"C:\\d\\locked.txt", kErrorAccessDenied);
  const struct {
    std::u16string path;
    std::uint32_t errorBefore;  // left over from earlier calls; a success keeps it
    bool exists;
  } cases[] = {
      {u"C:\\d\\f.txt", 0, true},       {u"C:\\d\\f.txt", 2, true},
      {u"C:\\d\\f.txt", 5, true},       {u"C:\\d\\f.txt", 3, false},
      {u"C:\\d\\f.txt", 32, false},     {u"C:\\d", 0, false},
      {u"C:\\d\\nope.txt", 0, false},   {u"C:\\nope\\f.txt", 0, false},
      {u"C:\\d\\locked.txt", 0, false}, {u"", 0, false},
  };
  for (const auto& c : cases) {
    // Set anew in each round, since the previous call may have left a code of its own.
    fake_.setLeftCode(c.errorBefore);
    EXPECT_EQ(fs_.fileExists(c.path), c.exists)
        << utf16ToUtf8(c.path) << " after error " << c.errorBefore;
  }
}

// Runs each TEST_P once per family; the lambda puts the family's name in the test name instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Families, FakeFileSystemTest, ::testing::Values(2u, 1u),
                         [](const auto& info) { return info.param == 2 ? "NT" : "Win9x"; });

// --- On the real backend -----------------------------------------------------------------

TEST(SystemFileSystemTest, FileExistsOnRealPaths) {
  FileSystem fs(systemPlatform());
  fs.detectPlatform();
  testing::TempDir dir;
  const auto file = dir.writeFile("a.txt", "abc");
  const auto folder = dir.makeDir("sub");
  EXPECT_TRUE(fs.fileExists(u16(file.string())));
  EXPECT_FALSE(fs.fileExists(u16(folder.string())));
  EXPECT_FALSE(fs.fileExists(u""));
  EXPECT_FALSE(fs.fileExists(u16((dir.path() / "missing").string())));
  // A path that goes on below a regular file cannot name anything.
  EXPECT_FALSE(fs.fileExists(u16((file / "below").string())));
#ifndef _WIN32
  if (::geteuid() == 0) return;  // root reads everything
  // Inside a folder without search permission the attributes cannot be read.
  const auto hidden = dir.writeFile("closed/in.txt", "x");
  // Mode 0600 takes the search permission from the owner as well, so the file inside exists but
  // cannot be reached.
  ASSERT_EQ(::chmod((dir.path() / "closed").c_str(), 0600), 0);
  EXPECT_FALSE(fs.fileExists(u16(hidden.string())));
#endif
}

TEST(SystemFileSystemTest, OperationsOnARealFile) {
  FileSystem fs(systemPlatform());
  fs.detectPlatform();
  testing::TempDir dir;
  const std::u16string file = u16(dir.writeFile("f.bin", "12345").string());
  EXPECT_TRUE(fs.setFileAttr(file, kAttrReadOnly));
  // Windows adds the archive bit; only the read-only bit is compared.
  EXPECT_EQ(fs.getFileAttr(file) & (kAttrReadOnly | kAttrDirectory), kAttrReadOnly);
  // Clears read-only again, which the deletion at the end depends on where that attribute blocks
  // it.
  EXPECT_TRUE(fs.setFileAttr(file, kAttrNormal));
  EXPECT_EQ(fs.getFileAttr(file) & (kAttrReadOnly | kAttrDirectory), 0u);
  {
    // The scope closes the file before deleteFile, as Windows can refuse to delete a file that is
    // still open.
    const std::unique_ptr<ReadableFile> opened = fs.createFile(file);
    ASSERT_NE(opened, nullptr);
    // The high half starts at 1 so that the expected 0 proves it was written.
    std::uint32_t low = 0, high = 1;
    fs.getOpenFileSize(opened.get(), low, high);
    EXPECT_EQ(low, 5u);
    EXPECT_EQ(high, 0u);
  }
  EXPECT_TRUE(fs.deleteFile(file));
  EXPECT_FALSE(fs.deleteFile(file));
  EXPECT_EQ(fs.getFileAttr(file), kInvalidAttributes);
}

}  // namespace
}  // namespace twinnow
