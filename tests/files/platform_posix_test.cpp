// The POSIX backend on real temporary folders.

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
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kBackupAndSequential = 0x02000000u | 0x08000000u;

class PosixPlatformTest : public ::testing::Test {
 protected:
  // Every entry of `folder`, by name, through the wide routines.
  std::map<std::u16string, FindData> listWide(const fs::path& folder) {
    std::map<std::u16string, FindData> entries;
    FindData data;
    const Handle find = p_.findFirstFileW(u16(folder.string()) + u"/*", data);
    if (find == kInvalidHandle) return entries;
    do entries[data.cFileName] = data;
    while (p_.findNextFileW(find, data));
    EXPECT_EQ(p_.getLastError(), 18u);
    EXPECT_TRUE(p_.findClose(find));
    return entries;
  }

  static bool isRoot() { return ::geteuid() == 0; }

  Platform& p_ = systemPlatform();
  TempDir dir_;
};

TEST_F(PosixPlatformTest, EnumeratesAttributesSizesAndTimes) {
  const fs::path file = dir_.writeFile("a.txt", "abc");
  const fs::path readOnly = dir_.writeFile("ro.txt", "x");
  dir_.makeDir("sub");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  // 2001-09-09 01:46:40 UTC, with a fraction that survives in 100-ns units.
  const struct timespec times[2] = {{1000000000, 500}, {1000000000, 1234500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  // Sparse, so it costs no space: 5 GiB + 7 bytes.
  const fs::path big = dir_.writeFile("big.bin", "");
  fs::resize_file(big, (std::uint64_t{5} << 30) + 7);

  auto entries = listWide(dir_.path());
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[u"."].dwFileAttributes, kAttrDirectory);
  EXPECT_EQ(entries[u".."].dwFileAttributes, kAttrDirectory);
  EXPECT_EQ(entries[u"sub"].dwFileAttributes, kAttrDirectory);
  EXPECT_EQ(entries[u"ro.txt"].dwFileAttributes, kAttrReadOnly);
  const FindData& a = entries[u"a.txt"];
  EXPECT_EQ(a.dwFileAttributes, kAttrNormal);
  EXPECT_EQ(a.nFileSizeLow, 3u);
  EXPECT_EQ(a.nFileSizeHigh, 0u);
  const std::uint64_t filetime = (1000000000ull + 11644473600ull) * 10000000ull;
  EXPECT_EQ(a.ftLastWriteTime, filetime + 12345);
  EXPECT_EQ(a.ftLastAccessTime, filetime + 5);
  EXPECT_NE(a.ftCreationTime, 0u);
  EXPECT_TRUE(a.entryId.known);
  EXPECT_EQ(entries[u"big.bin"].nFileSizeHigh, 1u);
  EXPECT_EQ(entries[u"big.bin"].nFileSizeLow, (1u << 30) + 7);

  const Handle h =
      p_.createFileA(big.string(), kGenericRead, 7, kOpenExisting, kBackupAndSequential);
  ASSERT_NE(h, kInvalidHandle);
  std::uint32_t high = 0;
  EXPECT_EQ(p_.getFileSize(h, &high), (1u << 30) + 7);
  EXPECT_EQ(high, 1u);
  EXPECT_TRUE(p_.closeHandle(h));

  // The narrow routines see the same entries, names as bytes.
  FindData data;
  const Handle find = p_.findFirstFileA(dir_.path().string() + "/*.txt", data);
  ASSERT_NE(find, kInvalidHandle);
  int count = 0;
  do ++count;
  while (p_.findNextFileA(find, data));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(p_.findClose(find));
}

TEST_F(PosixPlatformTest, OddNamesSurviveEveryRoutine) {
  for (const std::string& name : {std::string("bad\xff\xfe.bin"), std::string("back\\slash.txt")}) {
    const fs::path file = dir_.path() / name;
    {
      const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "12345", 5), 5);
      ::close(fd);
    }
    auto entries = listWide(dir_.path());
    const std::u16string wide = u16(name);
    ASSERT_EQ(entries.count(wide), 1u) << name;
    const std::u16string path = u16(dir_.path().string()) + u"/" + wide;
    EXPECT_EQ(p_.getFileAttributesW(path), kAttrNormal) << name;
    const Handle h = p_.createFileW(path, kGenericRead, 7, kOpenExisting, kBackupAndSequential);
    ASSERT_NE(h, kInvalidHandle) << name;
    EXPECT_EQ(p_.getFileSize(h, nullptr), 5u);
    EXPECT_TRUE(p_.closeHandle(h));
    EXPECT_TRUE(p_.deleteFileW(path)) << name;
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
  auto entries = listWide(dir_.path());
  EXPECT_EQ(entries.count(u"to-file"), 0u);
  EXPECT_EQ(entries.count(u"dangling"), 0u);
  EXPECT_EQ(entries.count(u"fifo"), 0u);
  ASSERT_EQ(entries.count(u"to-folder"), 1u);
  // A link to a folder is marked as one, as Windows marks a junction.
  EXPECT_EQ(entries[u"to-folder"].dwFileAttributes, kAttrDirectory | kAttrReparsePoint);
  EXPECT_EQ(entries[u"target"].dwFileAttributes, kAttrDirectory);
  EXPECT_EQ(entries[u"to-folder"].entryId, entries[u"target"].entryId);
  EXPECT_EQ(entries.count(u"file.txt"), 1u);
  // Opening a FIFO must neither block nor succeed.
  EXPECT_EQ(p_.createFileA((dir_.path() / "fifo").string(), kGenericRead, 7, kOpenExisting,
                           kBackupAndSequential),
            kInvalidHandle);
}

TEST_F(PosixPlatformTest, UnreadableFolderFailsToEnumerate) {
  if (isRoot()) GTEST_SKIP() << "root reads every folder";
  const fs::path closed = dir_.makeDir("closed");
  dir_.writeFile("closed/x.txt", "x");
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  FindData data;
  EXPECT_EQ(p_.findFirstFileA(closed.string() + "/*", data), kInvalidHandle);
  EXPECT_EQ(p_.getLastError(), 5u);
}

TEST_F(PosixPlatformTest, MappingAndViews) {
  const std::uint32_t page = p_.allocationGranularity();
  EXPECT_EQ(page, static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE)));
  std::string content(3 * page + 10, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  const fs::path file = dir_.writeFile("m.bin", content);
  const Handle h =
      p_.createFileA(file.string(), kGenericRead, 7, kOpenExisting, kBackupAndSequential);
  ASSERT_NE(h, kInvalidHandle);
  const Handle mapping = p_.createFileMappingA(h, 2, 0, 0);
  ASSERT_NE(mapping, 0);
  // The mapping keeps the file open after its handle is closed, as on Windows.
  EXPECT_TRUE(p_.closeHandle(h));

  EXPECT_EQ(p_.mapViewOfFile(mapping, 4, 0, page / 2, 16), nullptr);
  EXPECT_EQ(p_.getLastError(), 1132u);
  EXPECT_EQ(p_.mapViewOfFile(mapping, 4, 0, 3 * page, page), nullptr);
  EXPECT_EQ(p_.mapViewOfFile(mapping, 4, 0, 4 * page, 1), nullptr);

  const char* tail = static_cast<const char*>(p_.mapViewOfFile(mapping, 4, 0, 3 * page, 10));
  ASSERT_NE(tail, nullptr);
  std::string seen;
  EXPECT_TRUE(p_.guardViewAccess([&] { seen.assign(tail, 10); }));
  EXPECT_EQ(seen, content.substr(3 * page));
  EXPECT_TRUE(p_.unmapViewOfFile(tail));

  // Cut short under a live view: reading it must fail, not crash.
  const char* first = static_cast<const char*>(p_.mapViewOfFile(mapping, 4, 0, page, page));
  ASSERT_NE(first, nullptr);
  fs::resize_file(file, 0);
  volatile char sink = 0;
  const auto readFirst = [&] {
    for (std::uint32_t i = 0; i < page; ++i) sink = sink + first[i];
  };
  EXPECT_FALSE(p_.guardViewAccess(readFirst));
  // Again: the jump out of the first fault must leave the signal deliverable.
  EXPECT_FALSE(p_.guardViewAccess(readFirst));
  EXPECT_TRUE(p_.unmapViewOfFile(first));
  EXPECT_FALSE(p_.unmapViewOfFile(first));
  EXPECT_EQ(p_.mapViewOfFile(mapping, 4, 0, 0, 1), nullptr);
  EXPECT_TRUE(p_.closeHandle(mapping));

  const fs::path empty = dir_.writeFile("empty.bin", "");
  const Handle e =
      p_.createFileA(empty.string(), kGenericRead, 7, kOpenExisting, kBackupAndSequential);
  ASSERT_NE(e, kInvalidHandle);
  EXPECT_EQ(p_.createFileMappingA(e, 2, 0, 0), 0);
  EXPECT_TRUE(p_.closeHandle(e));
}

TEST_F(PosixPlatformTest, EnvironmentExpansion) {
  ::setenv("TWINNOW_POSIX_SET", "value", 1);
  ::unsetenv("TWINNOW_POSIX_UNSET");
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
    std::string buffer;
    EXPECT_EQ(p_.expandEnvironmentStringsA(row.in, buffer, 512), row.out.size() + 1) << row.in;
    EXPECT_EQ(buffer, row.out) << row.in;
    std::u16string wide;
    EXPECT_EQ(p_.expandEnvironmentStringsW(u16(row.in), wide, 512), row.out.size() + 1);
    EXPECT_EQ(wide, u16(row.out)) << row.in;
  }
  std::string buffer;
  EXPECT_EQ(p_.expandEnvironmentStringsA("%TWINNOW_POSIX_SET%", buffer, 3), 6u);
  EXPECT_LT(buffer.size(), 3u);
  EXPECT_TRUE(p_.setEnvironmentVariableW(u"TWINNOW_POSIX_SET", u"other"));
  EXPECT_STREQ(std::getenv("TWINNOW_POSIX_SET"), "other");
  EXPECT_FALSE(p_.setEnvironmentVariableA("", "x"));
  EXPECT_FALSE(p_.setEnvironmentVariableA("A=B", "x"));
  ::unsetenv("TWINNOW_POSIX_SET");
}

TEST_F(PosixPlatformTest, CurrentFolderAndLastErrors) {
  const fs::path saved = fs::current_path();
  const fs::path sub = fs::canonical(dir_.makeDir("cwd"));
  ASSERT_TRUE(p_.setCurrentDirectoryA(sub.string()));
  std::string buffer;
  EXPECT_EQ(p_.getCurrentDirectoryA(4, buffer), sub.string().size() + 1);
  EXPECT_EQ(p_.getCurrentDirectoryA(4096, buffer), sub.string().size());
  EXPECT_EQ(buffer, sub.string());
  std::u16string wide;
  EXPECT_EQ(p_.getCurrentDirectoryW(4096, wide), sub.string().size());
  EXPECT_EQ(wide, u16(sub.string()));
  EXPECT_FALSE(p_.setCurrentDirectoryW(u16((sub / "missing").string())));
  EXPECT_EQ(p_.getLastError(), 2u);
  fs::current_path(saved);

  const fs::path file = dir_.writeFile("f.txt", "x");
  const struct {
    std::string path;
    std::uint32_t error;
  } rows[] = {
      {(dir_.path() / "missing").string(), 2},
      {(file / "below").string(), 3},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(p_.getFileAttributesA(row.path), kInvalidAttributes) << row.path;
    EXPECT_EQ(p_.getLastError(), row.error) << row.path;
    EXPECT_FALSE(p_.deleteFileA(row.path));
    EXPECT_EQ(p_.getLastError(), row.error) << row.path;
  }
  EXPECT_NE(p_.getFileAttributesA(file.string()), kInvalidAttributes);
  EXPECT_EQ(p_.getLastError(), 0u);
  EXPECT_FALSE(p_.closeHandle(0x7fff0000));
  EXPECT_EQ(p_.getLastError(), 6u);
}

TEST_F(PosixPlatformTest, PrivilegesAndMissingModulesFail) {
  Handle token = 0;
  EXPECT_FALSE(p_.openProcessToken(0x28, token));
  std::uint64_t luid = 1;
  EXPECT_FALSE(p_.lookupPrivilegeValueA("SeBackupPrivilege", luid));
  EXPECT_FALSE(p_.adjustTokenPrivileges(token, luid, 2));
  for (std::uint32_t flags : {0u, 2u}) {
    EXPECT_EQ(p_.loadLibraryExA("twinnow-no-such-module.so", flags), 0) << flags;
    EXPECT_EQ(p_.getLastError(), 126u);
  }
}

}  // namespace
}  // namespace twinnow

#endif  // _WIN32
