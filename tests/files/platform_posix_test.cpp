// What only the POSIX backend does, on real temporary folders. What every backend does is in
// platform_contract_test.cpp.

#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "files/platform.h"
#include "files/posix/posix_storage.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// gtest builds a new fixture object for each test, so dir_ starts as a new folder every time,
// while p_ refers to the one platform object of the process.
class PosixPlatformTest : public ::testing::Test {
 protected:
  // Every entry of `folder`, by name.
  std::map<std::u16string, FolderEntry> list(const fs::path& folder) {
    std::map<std::u16string, FolderEntry> entries;
    std::unique_ptr<FolderListing> listing;
    // A folder that cannot be listed gives an empty map, not a failure here. Tests that expect an
    // entry to be absent therefore also check one that must be present.
    if (!p_.listFolder(u16(folder.string()) + u"/", &listing).ok()) return entries;
    FolderEntry entry;
    while (listing->next(&entry)) entries[entry.name] = entry;
    return entries;
  }

  Platform& p_ = systemPlatform();
  TempDir dir_;
};

TEST_F(PosixPlatformTest, ListsAttributesSizesAndTimes) {
  const fs::path file = dir_.writeFile("a.txt", "abc");
  const fs::path readOnly = dir_.writeFile("ro.txt", "x");
  // With no write bit set, the file must come back as kAttrReadOnly alone, not combined with
  // kAttrNormal.
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  // 2001-09-09 01:46:40 UTC, with a fraction that survives in 100-ns units.
  const struct timespec times[2] = {{1000000000, 500}, {1000000000, 1234500}};
  // utimensat takes the access time first and the write time second. In 100-ns units their
  // fractions are 500 / 100 = 5 and 1234500 / 100 = 12345.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  // Sparse, so it costs no space: 5 GiB + 7 bytes.
  const fs::path big = dir_.writeFile("big.bin", "");
  // The size needs more than 32 bits: cut to its low half it would read as 1 GiB + 7, so both size
  // checks below would catch the loss.
  fs::resize_file(big, (std::uint64_t{5} << 30) + 7);

  auto entries = list(dir_.path());
  EXPECT_EQ(entries[u"ro.txt"].attributes, kAttrReadOnly);
  const FolderEntry& a = entries[u"a.txt"];
  EXPECT_EQ(a.attributes, kAttrNormal);
  // File times count 100-ns units from 1601, and 11644473600 is the number of seconds from then to
  // 1970. The sum is 12644473600 s, or 126444736000000000 units.
  const std::uint64_t filetime = (1000000000ull + 11644473600ull) * 10000000ull;
  EXPECT_EQ(a.lastWriteTime, filetime + 12345);
  EXPECT_EQ(a.lastAccessTime, filetime + 5);
  // The test cannot set a creation time, so it asks just for a value other than zero.
  EXPECT_NE(a.creationTime, 0u);
  EXPECT_TRUE(a.id.known);
  EXPECT_EQ(entries[u"big.bin"].size, (std::uint64_t{5} << 30) + 7);

  std::unique_ptr<ReadableFile> opened;
  ASSERT_TRUE(p_.openForReading(u16(big.string()), &opened).ok());
  std::uint64_t size = 0;
  ASSERT_TRUE(opened->size(&size).ok());
  EXPECT_EQ(size, (std::uint64_t{5} << 30) + 7);
}

TEST_F(PosixPlatformTest, OddNamesSurviveEveryOperation) {
  // The bytes 0xff and 0xfe never occur in valid UTF-8, and a backslash is an ordinary character
  // in a POSIX name. Neither may be replaced or taken for a separator on the way to UTF-16 and
  // back.
  for (const std::string& name : {std::string("bad\xff\xfe.bin"), std::string("back\\slash.txt")}) {
    const fs::path file = dir_.path() / name;
    {
      const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "12345", 5), 5);
      ::close(fd);
    }
    auto entries = list(dir_.path());
    const std::u16string wide = u16(name);
    ASSERT_EQ(entries.count(wide), 1u) << name;
    const std::u16string path = u16(dir_.path().string()) + u"/" + wide;
    std::uint32_t attributes = 0;
    EXPECT_TRUE(p_.attributes(path, &attributes).ok());
    EXPECT_EQ(attributes, kAttrNormal) << name;
    {
      // The inner block closes the reader before the file is deleted.
      std::unique_ptr<ReadableFile> opened;
      ASSERT_TRUE(p_.openForReading(path, &opened).ok()) << name;
      std::uint64_t size = 0;
      EXPECT_TRUE(opened->size(&size).ok());
      EXPECT_EQ(size, 5u);
    }
    EXPECT_TRUE(p_.deleteFile(path).ok()) << name;
    // Looks the file up by its original bytes, so deleting some other spelling of the name would
    // not pass.
    EXPECT_FALSE(fs::exists(file)) << name;
  }
}

TEST_F(PosixPlatformTest, PassesOverEverythingButFilesAndFolders) {
  const fs::path target = dir_.makeDir("target");
  const fs::path file = dir_.writeFile("file.txt", "x");
  fs::create_directory_symlink(target, dir_.path() / "to-folder");
  fs::create_symlink(file, dir_.path() / "to-file");
  fs::create_symlink(dir_.path() / "gone", dir_.path() / "dangling");
  ASSERT_EQ(::mkfifo((dir_.path() / "fifo").c_str(), 0644), 0);
  auto entries = list(dir_.path());
  // count is used for absent names because operator[] would insert an empty entry and so hide the
  // difference.
  EXPECT_EQ(entries.count(u"to-file"), 0u);
  EXPECT_EQ(entries.count(u"dangling"), 0u);
  EXPECT_EQ(entries.count(u"fifo"), 0u);
  ASSERT_EQ(entries.count(u"to-folder"), 1u);
  // A link to a folder is marked as one, as Windows marks a junction.
  EXPECT_EQ(entries[u"to-folder"].attributes, kAttrDirectory | kAttrReparsePoint);
  EXPECT_EQ(entries[u"target"].attributes, kAttrDirectory);
  // The link carries the identity of its target, which is how a folder reached by two paths can be
  // recognised as one.
  EXPECT_EQ(entries[u"to-folder"].id, entries[u"target"].id);
  EXPECT_EQ(entries.count(u"file.txt"), 1u);
  // Opening a FIFO must neither block nor succeed.
  std::unique_ptr<ReadableFile> opened;
  // A plain blocking open of a FIFO for reading waits for a writer, and one for writing waits for
  // a reader. No other end exists here, so a backend that waited would hang the test in either
  // call.
  EXPECT_FALSE(p_.openForReading(u16((dir_.path() / "fifo").string()), &opened).ok());
  std::unique_ptr<ByteFile> text;
  EXPECT_FALSE(
      p_.openBytes(u16((dir_.path() / "fifo").string()), ByteFiles::OpenMode::kWrite, &text).ok());
}

// What took a listed file's place is opened without asking, but never waited for, mapped or
// taken for a file of some size: a FIFO reads nothing, a folder fails its reads.
TEST_F(PosixPlatformTest, AListedFileReplacedByAFifoOrFolderIsNeverReadAsOne) {
  ASSERT_EQ(::mkfifo((dir_.path() / "fifo").c_str(), 0644), 0);
  dir_.makeDir("folder");
  for (const char* name : {"fifo", "folder"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<ReadableFile> opened;
    ASSERT_TRUE(p_.openListedFile(u16((dir_.path() / name).string()), &opened).ok());
    char buffer[8];
    std::int64_t count = 0;
    const Status read = opened->read(buffer, sizeof buffer, &count);
    // A FIFO without a writer reads as end of file, so success with zero bytes is accepted. The
    // buffer must never be reported as filled.
    EXPECT_TRUE(!read.ok() || count == 0);
    if (std::string(name) == "fifo") {
      std::uint64_t size = 0;
      EXPECT_FALSE(opened->size(&size).ok());
      std::unique_ptr<FileMapping> mapping;
      EXPECT_FALSE(opened->map(1, &mapping).ok());
    } else {
      EXPECT_FALSE(read.ok());
    }
  }
}

TEST_F(PosixPlatformTest, UnreadableFolderFailsToList) {
  // Permission bits do not stop root, so the listing would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  const fs::path closed = dir_.makeDir("closed");
  dir_.writeFile("closed/x.txt", "x");
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  std::unique_ptr<FolderListing> listing;
  EXPECT_EQ(p_.listFolder(u16(closed.string()) + u"/", &listing).code(), kErrorAccessDenied);
}

TEST_F(PosixPlatformTest, AViewOfAFileCutShortFailsInsteadOfCrashing) {
  const std::uint32_t page = p_.allocationGranularity();
  EXPECT_EQ(page, static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE)));
  // Three pages let the view start at offset page, a multiple of the granularity as mapping
  // requires, with file content on both sides of it.
  const fs::path file = dir_.writeFile("m.bin", std::string(3 * page, 'm'));
  std::unique_ptr<ReadableFile> opened;
  ASSERT_TRUE(p_.openForReading(u16(file.string()), &opened).ok());
  std::unique_ptr<FileMapping> mapping;
  ASSERT_TRUE(opened->map(3 * page, &mapping).ok());
  std::unique_ptr<MappedView> view;
  ASSERT_TRUE(mapping->view(page, page, &view).ok());
  // The mapping outlives the cut, but its pages no longer have file content behind them, so
  // touching one raises SIGBUS.
  fs::resize_file(file, 0);
  // Volatile keeps the compiler from dropping reads whose result nobody uses. Without them no
  // fault would occur.
  volatile char sink = 0;
  const auto readView = [&] {
    const char* bytes = static_cast<const char*>(view->data());
    for (std::uint32_t i = 0; i < page; ++i) sink = sink + bytes[i];
  };
  EXPECT_FALSE(p_.guardViewRead(readView).ok());
  // Again: the jump out of the first fault must leave the signal deliverable.
  EXPECT_FALSE(p_.guardViewRead(readView).ok());
  // A view asked for after the cut fails at once.
  std::unique_ptr<MappedView> late;
  EXPECT_FALSE(mapping->view(0, 1, &late).ok());
}

TEST_F(PosixPlatformTest, PercentReferencesAndVariableNames) {
  ::setenv("TWINNOW_POSIX_SET", "value", 1);
  ::unsetenv("TWINNOW_POSIX_UNSET");
  // In the last row the first name is unset, so its percent sign and name stay as text, and the
  // percent sign that closed it opens the next reference: "%TWINNOW_POSIX_UNSET" is followed by
  // "value".
  const struct {
    std::string in;
    std::string out;
  } rows[] = {
      {"%TWINNOW_POSIX_SET%/x", "value/x"},
      {"%TWINNOW_POSIX_UNSET%/x", "%TWINNOW_POSIX_UNSET%/x"},
      {"100%", "100%"},
      {"a%%b", "a%%b"},
      {"%TWINNOW_POSIX_UNSET%TWINNOW_POSIX_SET%", "%TWINNOW_POSIX_UNSETvalue"},
  };
  for (const auto& row : rows) {
    std::u16string expanded;
    // Room for 3 units is too little for all the rows. The call must still deliver the whole text
    // and raise room to its length plus the terminator: "value/x" has 7 units, so 8.
    std::uint32_t room = 3;
    EXPECT_TRUE(p_.expandEnvironment(u16(row.in), &room, &expanded).ok()) << row.in;
    EXPECT_EQ(expanded, u16(row.out)) << row.in;
    EXPECT_EQ(room, row.out.size() + 1) << row.in;
  }
  EXPECT_FALSE(p_.setEnvironmentVariable(u"", u"x").ok());
  // An equals sign ends the name in an environment entry, so a name that contains one cannot be
  // stored.
  EXPECT_FALSE(p_.setEnvironmentVariable(u"A=B", u"x").ok());
  ::unsetenv("TWINNOW_POSIX_SET");
}

TEST_F(PosixPlatformTest, PrivilegesFail) {
  EXPECT_FALSE(p_.adjustPrivilege("SeBackupPrivilege", kPrivilegeEnabled).ok());
}

// A device tree as sysfs lays it out: each device number a link to the device's folder, a
// partition's folder inside its disk's, and the flag in the disk's queue.
TEST_F(PosixPlatformTest, RotationalFlagOfDisksAndTheirPartitions) {
  dir_.writeFile("devices/sda/queue/rotational", "1\n");
  // The partition's folder has no queue of its own, so the flag has to be found in the disk's
  // folder above it.
  dir_.makeDir("devices/sda/sda1");
  dir_.writeFile("devices/nvme0n1/queue/rotational", "0\n");
  dir_.makeDir("devices/nvme0n1/nvme0n1p2");
  // Content that is neither 0 nor 1 must give kErrorNotSupported instead of a guess.
  dir_.writeFile("devices/odd/queue/rotational", "yes\n");
  // A virtual machine's disks: the driver's default flag, and one the host set to 0.
  for (const char* disk : {"vda", "vdb"}) {
    dir_.writeFile(std::string("devices/") + disk + "/queue/rotational",
                   disk[2] == 'a' ? "1\n" : "0\n");
    dir_.makeDir(std::string("devices/") + disk + "/" + disk + "1");
    dir_.makeDir(std::string("devices/") + disk + "/device");
    // The three steps up lead to the temporary folder, where no bus folder is made. The link
    // dangles, so the driver can be told just from the link's text.
    fs::create_symlink("../../../bus/virtio/drivers/virtio_blk",
                       dir_.path() / "devices" / disk / "device" / "driver");
  }
  const fs::path block = dir_.makeDir("block");
  fs::create_directory_symlink("../devices/sda", block / "8:0");
  fs::create_directory_symlink("../devices/sda/sda1", block / "8:1");
  fs::create_directory_symlink("../devices/nvme0n1/nvme0n1p2", block / "259:2");
  fs::create_directory_symlink("../devices/odd", block / "9:0");
  fs::create_directory_symlink("../devices/vda", block / "254:0");
  fs::create_directory_symlink("../devices/vda/vda1", block / "254:1");
  fs::create_directory_symlink("../devices/vdb/vdb1", block / "254:17");

  struct Case {
    unsigned major, minor;
    std::uint32_t code;
    bool rotational;
  };
  // 0:45 has no entry in block. 254:0 and 254:1 read 1 from a virtio disk, which is not believed,
  // while 254:17 leads to vdb1, whose disk says 0, and that is accepted.
  for (const Case& c :
       {Case{8, 0, kErrorSuccess, true}, Case{8, 1, kErrorSuccess, true},
        Case{259, 2, kErrorSuccess, false}, Case{9, 0, kErrorNotSupported, false},
        Case{0, 45, kErrorNotSupported, false}, Case{254, 0, kErrorNotSupported, false},
        Case{254, 1, kErrorNotSupported, false}, Case{254, 17, kErrorSuccess, false}}) {
    SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
    // Starting from the opposite value proves that the call writes its result, even when it fails:
    // for 9:0 the variable goes in as true and must come back false.
    bool rotational = !c.rotational;
    EXPECT_EQ(posix::rotationalFlag(block.string(), c.major, c.minor, &rotational).code(), c.code);
    EXPECT_EQ(rotational, c.rotational);
  }
}

}  // namespace
}  // namespace twinnow

#endif  // _WIN32
