// The scripted Windows machine that walker, hashing and run tests rely on.

#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace twinnow {
namespace {

using testing::FakePlatform;

std::vector<std::u16string> listNames(FakePlatform& fake, const std::u16string& search) {
  std::vector<std::u16string> names;
  FindData data;
  const Handle find = fake.findFirstFileW(search, data);
  if (find == kInvalidHandle) return names;
  do names.push_back(data.cFileName);
  while (fake.findNextFileW(find, data));
  EXPECT_EQ(fake.getLastError(), FakePlatform::kErrorNoMoreFiles);
  EXPECT_TRUE(fake.findClose(find));
  return names;
}

TEST(FakePlatformTest, EnumeratesInInsertionOrderWithDotsBelowTheRoot) {
  FakePlatform fake;
  fake.addFile(u"C:\\r\\zeta.txt");
  fake.addFolder(u"C:\\r\\Alpha");
  fake.addFile(u"C:\\r\\mid.bin");
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(listNames(fake, u"C:\\R\\*"), (Names{u".", u"..", u"zeta.txt", u"Alpha", u"mid.bin"}));
  EXPECT_EQ(listNames(fake, u"\\\\?\\C:\\r\\*.TXT"), (Names{u"zeta.txt"}));
  EXPECT_EQ(listNames(fake, u"C:\\*"), (Names{u"r"}));
  FindData data;
  EXPECT_EQ(fake.findFirstFileW(u"C:\\nope\\*", data), kInvalidHandle);
  EXPECT_EQ(fake.getLastError(), FakePlatform::kErrorPathNotFound);
  fake.denyListing(u"C:\\r\\alpha");
  EXPECT_EQ(fake.findFirstFileW(u"C:\\r\\Alpha\\*", data), kInvalidHandle);
  EXPECT_EQ(fake.getLastError(), FakePlatform::kErrorAccessDenied);
  EXPECT_EQ(fake.getFileAttributesW(u"C:\\r\\Alpha"), kAttrDirectory);
  EXPECT_EQ(fake.openHandles(), 0u);
}

TEST(FakePlatformTest, FollowsWindowsPathRules) {
  FakePlatform fake;
  fake.addFile(u"C:\\work\\f.txt", "abc");
  fake.addFile(u"D:\\data\\g.txt", "x");
  fake.addFile(u"\\\\srv\\share\\h.txt", "y");
  fake.setDriveFolder(u'D', u"D:\\data");
  fake.setCurrentFolder(u"C:\\work");
  const struct {
    std::u16string path;
    std::uint32_t attributes;
  } cases[] = {
      {u"C:\\WORK\\F.TXT", kAttrNormal},
      {u"c:/work/./x/../f.txt", kAttrNormal},
      {u"f.txt", kAttrNormal},
      {u"\\work\\f.txt", kAttrNormal},
      {u"D:g.txt", kAttrNormal},
      {u"\\\\?\\C:\\work\\f.txt", kAttrNormal},
      {u"\\\\?\\UNC\\srv\\share\\h.txt", kAttrNormal},
      {u"\\\\srv\\share\\h.txt", kAttrNormal},
      // Long-path forms take names literally.
      {u"\\\\?\\C:\\work\\.\\f.txt", kInvalidAttributes},
      {u"\\\\?\\C:/work/f.txt", kInvalidAttributes},
      {u"E:\\f.txt", kInvalidAttributes},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fake.getFileAttributesW(c.path), c.attributes)
        << std::string(c.path.begin(), c.path.end());
  }
  // Plain paths stop at 260 units; long-path forms do not.
  std::u16string deep = u"C:\\deep";
  while (deep.size() < 300) deep += u"\\0123456789";
  fake.addFile(deep + u"\\f", "z");
  EXPECT_EQ(fake.getFileAttributesW(deep + u"\\f"), kInvalidAttributes);
  EXPECT_EQ(fake.getFileAttributesW(u"\\\\?\\" + deep + u"\\f"), kAttrNormal);
  // A drive alone switches to that drive's remembered folder.
  EXPECT_TRUE(fake.setCurrentDirectoryW(u"D:"));
  EXPECT_EQ(fake.currentFolder(), u"D:\\data");
  EXPECT_TRUE(fake.setCurrentDirectoryW(u"C:"));
  EXPECT_EQ(fake.currentFolder(), u"C:\\work");
  EXPECT_FALSE(fake.setCurrentDirectoryW(u"C:\\work\\f.txt"));
}

TEST(FakePlatformTest, NinetyFiveFamilyHasNoWideRoutines) {
  FakePlatform fake(1);
  fake.addFile(u"C:\\caf\u00e9.txt", "x");
  EXPECT_EQ(fake.getFileAttributesW(u"C:\\caf\u00e9.txt"), kInvalidAttributes);
  EXPECT_EQ(fake.getLastError(), FakePlatform::kErrorCallNotImplemented);
  EXPECT_EQ(fake.getFileAttributesA("C:\\caf\xe9.txt"), kAttrNormal);
  EXPECT_EQ(fake.toNarrow(u"\u00e9\u0101"), "\xe9?");
  EXPECT_EQ(fake.fromNarrow("\xe9"), u"\u00e9");
}

TEST(FakePlatformTest, EnvironmentExpansionAsOnWindows) {
  FakePlatform fake;
  fake.setEnv(u"Name", u"v");
  fake.setEnv(u"GROW", u"%GROW%%GROW%");
  std::u16string buffer;
  EXPECT_EQ(fake.expandEnvironmentStringsW(u"%NAME%|%unset%|%", buffer, 100), 12u);
  EXPECT_EQ(buffer, u"v|%unset%|%");
  EXPECT_EQ(fake.expandEnvironmentStringsW(u"%NAME%|%unset%|%", buffer, 4), 12u);
  EXPECT_EQ(buffer, u"v|%");
  std::u16string text = u"%GROW%";
  std::uint32_t size = 1;
  for (int i = 0; i < 20 && size != 0; ++i) {
    size = fake.expandEnvironmentStringsW(text, buffer, FakePlatform::kMaxExpansion);
    text = buffer;
  }
  EXPECT_EQ(size, 0u);
}

TEST(FakePlatformTest, MappingsAndViews) {
  FakePlatform fake;
  fake.setGranularity(4);
  fake.addFile(u"C:\\f.bin", "0123456789");
  fake.addFile(u"C:\\empty.bin");
  const Handle file = fake.createFileW(u"\\\\?\\C:\\f.bin", 0x80000000u, 7, 3, 0);
  ASSERT_NE(file, kInvalidHandle);
  const Handle mapping = fake.createFileMappingA(file, 2, 0, 0);
  ASSERT_NE(mapping, 0);
  const char* view = static_cast<const char*>(fake.mapViewOfFile(mapping, 4, 0, 4, 6));
  ASSERT_NE(view, nullptr);
  std::string seen;
  EXPECT_TRUE(fake.guardViewAccess([&] { seen.assign(view, 6); }));
  EXPECT_EQ(seen, "456789");
  EXPECT_EQ(fake.mapViewOfFile(mapping, 4, 0, 2, 4), nullptr);
  EXPECT_EQ(fake.getLastError(), FakePlatform::kErrorMappedAlignment);
  EXPECT_EQ(fake.mapViewOfFile(mapping, 4, 0, 8, 4), nullptr);
  // A file cut short under its view fails the guarded read instead of crashing.
  fake.setContent(u"C:\\f.bin", "0123");
  EXPECT_FALSE(fake.guardViewAccess([] { FAIL() << "read a lost page"; }));
  EXPECT_TRUE(fake.unmapViewOfFile(view));
  EXPECT_FALSE(fake.unmapViewOfFile(view));
  EXPECT_TRUE(fake.closeHandle(mapping));
  EXPECT_TRUE(fake.closeHandle(file));
  const Handle empty = fake.createFileW(u"C:\\empty.bin", 0x80000000u, 7, 3, 0);
  EXPECT_EQ(fake.createFileMappingA(empty, 2, 0, 0), 0);
  EXPECT_EQ(fake.getLastError(), FakePlatform::kErrorFileInvalid);
  EXPECT_TRUE(fake.closeHandle(empty));
  EXPECT_EQ(fake.openHandles(), 0u);
  EXPECT_EQ(fake.openViews(), 0u);
}

TEST(FakePlatformTest, FaultsCallLogAndByteFiles) {
  FakePlatform fake;
  fake.addFile(u"C:\\f.txt", "abc");
  fake.failNext("getFileAttributesW", FakePlatform::kErrorPathNotFound, 2);
  EXPECT_EQ(fake.getFileAttributesW(u"C:\\f.txt"), kInvalidAttributes);
  EXPECT_EQ(fake.getFileAttributesW(u"C:\\f.txt"), kInvalidAttributes);
  EXPECT_EQ(fake.getLastError(), FakePlatform::kErrorPathNotFound);
  EXPECT_EQ(fake.getFileAttributesW(u"C:\\f.txt"), kAttrNormal);
  EXPECT_EQ(fake.callCount("getFileAttributesW"), 3);
  EXPECT_EQ(fake.calls().back().argument, u"C:\\f.txt");

  const Handle out = fake.openBytes(u"C:\\f.txt", ByteFiles::OpenMode::kAppend);
  ASSERT_NE(out, kInvalidHandle);
  EXPECT_TRUE(fake.writeBytes(out, "de", 2));
  fake.closeBytes(out);
  EXPECT_EQ(fake.contentOf(u"C:\\f.txt"), "abcde");
  EXPECT_EQ(fake.openBytes(u"C:\\missing\\x.txt", ByteFiles::OpenMode::kWrite), kInvalidHandle);

  int marker = 0;
  fake.addModule("aamd532.dll", {{"MDStringFix", &marker}});
  const Handle module = fake.loadLibraryExA("C:\\prog\\AAMD532.DLL", 0);
  ASSERT_NE(module, 0);
  EXPECT_EQ(fake.getProcAddress(module, "MDStringFix"), &marker);
  EXPECT_EQ(fake.getProcAddress(module, "other"), nullptr);
  EXPECT_TRUE(fake.freeLibrary(module));
  EXPECT_EQ(fake.loadLibraryExA("missing.dll", 2), 0);
}

}  // namespace
}  // namespace twinnow
