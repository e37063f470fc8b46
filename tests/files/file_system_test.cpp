/*
 * Drives FileSystem against a scripted platform and against the real one. The fake logs the calls
 * it gets, holds files, shares and error codes set by the test, and reports a chosen platform id,
 * so the same tests run as NT and as the older family. They check the path form handed down, the
 * refusal of empty paths, the codes handed back and the part the last error plays in fileExists.
 * The remaining tests repeat the main operations on real files. detectPlatform runs before other
 * calls, since path forms depend on the family it finds.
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

// One bit of the id decides, not equality with 2: 3 (binary 11) and 6 (binary 110) carry the bit
// and count as NT, while 0 and 1 do not. Both the returned value and the one bIsNT gives
// afterwards are compared.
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

// The parameter is the platform id the fake reports. The constructor already calls detectPlatform,
// so a test starts with one logged call, which it must clear or count.
class FakeFileSystemTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  FakeFileSystemTest() : fake_(GetParam()), fs_(fake_) { fs_.detectPlatform(); }
  // Taken from the parameter and not from fs_, so that expected values do not depend on the code
  // under test.
  bool nt() const { return GetParam() == 2; }

  FakePlatform fake_;
  FileSystem fs_;
};

// Each path operation reaches the platform once, with the path in the family's form.
TEST_P(FakeFileSystemTest, PathOperationsUseTheFamilysRoutineAndPathForm) {
  fake_.addFile(u"C:\\d\\caf\u00e9.txt", "x");
  fake_.addShare(u"\\\\srv\\share");
  // A drive path gains the prefix, a prefixed one stays as it is, and a share path trades its two
  // leading backslashes for the UNC prefix.
  const struct {
    std::u16string path;
    std::u16string ntForm;
  } paths[] = {
      {u"C:\\d\\caf\u00e9.txt", u"\\\\?\\C:\\d\\caf\u00e9.txt"},
      {u"\\\\?\\C:\\d\\caf\u00e9.txt", u"\\\\?\\C:\\d\\caf\u00e9.txt"},
      {u"\\\\srv\\share\\f", u"\\\\?\\UNC\\srv\\share\\f"},
  };
  // The routine is the platform's own name, which can differ from the FileSystem method's:
  // getFileAttr must arrive as "attributes", createFile as "openForReading".
  const struct {
    const char* routine;
    std::function<void(FileSystem&, const std::u16string&)> call;
  } operations[] = {
      {"attributes", [](FileSystem& fs, const auto& p) { fs.getFileAttr(p); }},
      {"setAttributes", [](FileSystem& fs, const auto& p) { fs.setFileAttr(p, 0x20); }},
      {"deleteFile", [](FileSystem& fs, const auto& p) { fs.deleteFile(p); }},
      {"openForReading", [](FileSystem& fs, const auto& p) { fs.createFile(p); }},
      {"openListedFile", [](FileSystem& fs, const auto& p) { fs.openListedFile(p); }},
      {"fileStatus", [](FileSystem& fs, const auto& p) { fs.fileStatus(p); }},
      {"finalPath", [](FileSystem& fs, const auto& p) { fs.finalPath(p); }},
      {"onRotationalDisk", [](FileSystem& fs, const auto& p) { fs.onRotationalDisk(p); }},
  };
  for (const auto& op : operations) {
    for (const auto& p : paths) {
      // The prefix is an NT path form, so there is nothing to expect for it in the other family.
      if (!nt() && p.path.starts_with(u"\\\\?\\")) continue;
      // Drops the platformId call and those of earlier rounds, so that the count below covers this
      // one operation. The operation's result is ignored: after the deleteFile rounds the file may
      // be gone, but the call is still logged.
      fake_.clearCalls();
      op.call(fs_, p.path);
      ASSERT_EQ(fake_.calls().size(), 1u) << op.routine;
      EXPECT_EQ(fake_.calls()[0].name, op.routine);
      // The fake logs narrow arguments decoded from Latin-1, so both read as the same text.
      EXPECT_EQ(fake_.calls()[0].argument, nt() ? p.ntForm : p.path) << op.routine;
    }
  }
}

// An empty path is no file: every operation fails as for an invalid parameter, without asking
// the platform.
TEST_P(FakeFileSystemTest, EmptyPathsFailWithoutReachingThePlatform) {
  // The operations are brought down to a plain Status so that one loop can compare them.
  // replaceFile appears twice because an empty path on either side must be refused.
  const struct {
    const char* name;
    std::function<Status(FileSystem&)> call;
  } operations[] = {
      {"getFileAttr", [](FileSystem& fs) { return fs.getFileAttr(u"").status(); }},
      {"setFileAttr", [](FileSystem& fs) { return fs.setFileAttr(u"", kAttrNormal); }},
      {"deleteFile", [](FileSystem& fs) { return fs.deleteFile(u""); }},
      {"createFile", [](FileSystem& fs) { return fs.createFile(u"").status(); }},
      {"openListedFile", [](FileSystem& fs) { return fs.openListedFile(u"").status(); }},
      {"finalPath", [](FileSystem& fs) { return fs.finalPath(u"").status(); }},
      {"fileStatus", [](FileSystem& fs) { return fs.fileStatus(u"").status(); }},
      {"onRotationalDisk", [](FileSystem& fs) { return fs.onRotationalDisk(u"").status(); }},
      {"openForComparing", [](FileSystem& fs) { return fs.openForComparing(u"").status(); }},
      {"holdFile", [](FileSystem& fs) { return fs.holdFile(u"").status(); }},
      {"replaceFile from", [](FileSystem& fs) { return fs.replaceFile(u"", u"C:\\a"); }},
      {"replaceFile to", [](FileSystem& fs) { return fs.replaceFile(u"C:\\a", u""); }},
  };
  for (const auto& op : operations) {
    const Status status = op.call(fs_);
    EXPECT_FALSE(status.ok()) << op.name;
    EXPECT_EQ(status.code(), kErrorInvalidParameter) << op.name;
  }
  EXPECT_FALSE(fs_.fileExists(u""));
  // detectPlatform is the only call so far.
  ASSERT_EQ(fake_.calls().size(), 1u);
  EXPECT_EQ(fake_.calls()[0].name, "platformId");
}

// A refused call gives the system's code, so that a caller can tell a file that is gone from
// one it may not touch.
TEST_P(FakeFileSystemTest, WipeSequenceClearsReadOnlyThenDeletesWithTheSystemsCodes) {
  const std::u16string file = u"C:\\d\\ro.txt";
  fake_.addFile(file, "x", kAttrReadOnly);
  ASSERT_TRUE(fs_.getFileAttr(file).ok());
  EXPECT_EQ(*fs_.getFileAttr(file), kAttrReadOnly);
  EXPECT_EQ(fs_.deleteFile(file).code(), kErrorAccessDenied);
  EXPECT_TRUE(fs_.setFileAttr(file, kAttrNormal).ok());
  EXPECT_EQ(*fs_.getFileAttr(file), kAttrNormal);
  EXPECT_TRUE(fs_.deleteFile(file).ok());
  EXPECT_FALSE(fake_.exists(file));

  // These calls run while the table is being filled, after the delete above. createFile belongs
  // here too: it opens an existing file and creates none, so a missing one is an error.
  const struct {
    const char* name;
    Status status;
  } gone[] = {
      {"deleteFile", fs_.deleteFile(file)},
      {"setFileAttr", fs_.setFileAttr(file, kAttrNormal)},
      {"getFileAttr", fs_.getFileAttr(file).status()},
      {"createFile", fs_.createFile(file).status()},
      {"fileStatus", fs_.fileStatus(file).status()},
  };
  for (const auto& g : gone) {
    EXPECT_FALSE(g.status.ok()) << g.name;
    EXPECT_EQ(g.status.code(), kErrorFileNotFound) << g.name;
  }
}

TEST_P(FakeFileSystemTest, OpenFileSizeIsTheWholeSizeOrTheFailure) {
  fake_.addFile(u"C:\\big.bin");
  // The size needs more than 32 bits: 5 * 4294967296 + 17 = 21474836497. If the high half were
  // lost, 17 would come back.
  fake_.setSize(u"C:\\big.bin", (std::uint64_t{5} << 32) | 17);
  StatusOr<std::unique_ptr<ReadableFile>> file = fs_.createFile(u"C:\\big.bin");
  ASSERT_TRUE(file.ok());
  ASSERT_NE(*file, nullptr);
  const StatusOr<std::uint64_t> size = fs_.getOpenFileSize(**file);
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, (std::uint64_t{5} << 32) | 17);

  fake_.failNext("size", kErrorAccessDenied);
  const StatusOr<std::uint64_t> refused = fs_.getOpenFileSize(**file);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().code(), kErrorAccessDenied);
}

// For the same present file, a leftover code of 0, 2 or 5 gives true while 3 or 32 gives false,
// because a successful query does not reset the code. A folder, a missing file and one whose
// attributes are refused give false even with 0 before.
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
    // Set anew in each round, since a failed query in the round before may have left its own code.
    fake_.setLeftCode(c.errorBefore);
    EXPECT_EQ(fs_.fileExists(c.path), c.exists)
        << utf16ToUtf8(c.path) << " after error " << c.errorBefore;
  }
}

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
  EXPECT_FALSE(fs.fileExists(u16((file / "below").string())));
#ifndef _WIN32
  if (::geteuid() == 0) return;  // root reads everything
  // Inside a folder without search permission the attributes cannot be read.
  const auto hidden = dir.writeFile("closed/in.txt", "x");
  // 0600 leaves the owner read and write but no search permission, so names inside the folder
  // cannot be resolved.
  ASSERT_EQ(::chmod((dir.path() / "closed").c_str(), 0600), 0);
  EXPECT_FALSE(fs.fileExists(u16(hidden.string())));
#endif
}

TEST(SystemFileSystemTest, OperationsOnARealFile) {
  FileSystem fs(systemPlatform());
  fs.detectPlatform();
  testing::TempDir dir;
  const std::u16string file = u16(dir.writeFile("f.bin", "12345").string());
  EXPECT_TRUE(fs.setFileAttr(file, kAttrReadOnly).ok());
  // Windows adds the archive bit; only the read-only bit is compared.
  EXPECT_EQ(*fs.getFileAttr(file) & (kAttrReadOnly | kAttrDirectory), kAttrReadOnly);
  EXPECT_TRUE(fs.setFileAttr(file, kAttrNormal).ok());
  EXPECT_EQ(*fs.getFileAttr(file) & (kAttrReadOnly | kAttrDirectory), 0u);
  {
    // The inner block closes the file before deleteFile below, as Windows can refuse to delete a
    // file that is still open.
    const StatusOr<std::unique_ptr<ReadableFile>> opened = fs.createFile(file);
    ASSERT_TRUE(opened.ok());
    const StatusOr<std::uint64_t> size = fs.getOpenFileSize(**opened);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(*size, 5u);
  }
  EXPECT_TRUE(fs.deleteFile(file).ok());
  EXPECT_EQ(fs.deleteFile(file).code(), kErrorFileNotFound);
  EXPECT_EQ(fs.getFileAttr(file).status().code(), kErrorFileNotFound);
}

}  // namespace
}  // namespace twinnow
