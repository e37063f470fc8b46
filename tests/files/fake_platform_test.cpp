// The scripted Windows machine that walker, hashing and run tests rely on.

#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace twinnow {
namespace {

using testing::FakePlatform;

// Gives an empty list when the folder cannot be opened, just as for a folder without entries, so
// checks of a failure call listFolder themselves and look at its code.
std::vector<std::u16string> listNames(FakePlatform& fake, const std::u16string& folder) {
  std::vector<std::u16string> names;
  std::unique_ptr<FolderListing> listing;
  if (!fake.listFolder(folder, &listing).ok()) return names;
  FolderEntry entry;
  while (listing->next(&entry)) names.push_back(entry.name);
  return names;
}

// Drops the status and starts from 0, so an expected kInvalidAttributes also proves that a failing
// attributes call writes that value to its output.
std::uint32_t attributesOf(FakePlatform& fake, const std::u16string& path) {
  std::uint32_t attributes = 0;
  fake.attributes(path, &attributes);
  return attributes;
}

TEST(FakePlatformTest, ListsInInsertionOrderWithDotsBelowTheRoot) {
  FakePlatform fake;
  fake.addFile(u"C:\\r\\zeta.txt");
  fake.addFolder(u"C:\\r\\Alpha");
  fake.addFile(u"C:\\r\\mid.bin");
  using Names = std::vector<std::u16string>;
  // The folder was added as C:\r and is asked for as C:\R\, so lookup ignores case. Alpha stays
  // behind zeta.txt, which sorting by name would change.
  EXPECT_EQ(listNames(fake, u"C:\\R\\"), (Names{u".", u"..", u"zeta.txt", u"Alpha", u"mid.bin"}));
  EXPECT_EQ(listNames(fake, u"\\\\?\\C:\\r\\Alpha\\"), (Names{u".", u".."}));
  // C:\r was never added by itself; adding the files below it made it. A drive root has no dot
  // entries, so r stands alone.
  EXPECT_EQ(listNames(fake, u"C:\\"), (Names{u"r"}));
  std::unique_ptr<FolderListing> listing;
  EXPECT_EQ(fake.listFolder(u"C:\\nope\\", &listing).code(), kErrorPathNotFound);
  EXPECT_EQ(listing, nullptr);
  // The denial is given in other letter case than the folder's name and still applies. It blocks
  // only the listing: the attributes stay readable.
  fake.denyListing(u"C:\\r\\alpha");
  EXPECT_EQ(fake.listFolder(u"C:\\r\\Alpha\\", &listing).code(), kErrorAccessDenied);
  EXPECT_EQ(attributesOf(fake, u"C:\\r\\Alpha"), kAttrDirectory);
  EXPECT_EQ(fake.openHandles(), 0u);
}

TEST(FakePlatformTest, FollowsWindowsPathRules) {
  FakePlatform fake;
  fake.addFile(u"C:\\work\\f.txt", "abc");
  fake.addFile(u"D:\\data\\g.txt", "x");
  fake.addFile(u"\\\\srv\\share\\h.txt", "y");
  // Gives D: a folder of its own, so that D:g.txt in the table resolves to D:\data\g.txt while the
  // current folder is on C:.
  fake.setDriveFolder(u'D', u"D:\\data");
  fake.setCurrent(u"C:\\work");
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
    // The message narrows the path unit by unit, which keeps its text only because the paths in
    // the table are plain ASCII.
    EXPECT_EQ(attributesOf(fake, c.path), c.attributes)
        << std::string(c.path.begin(), c.path.end());
  }
  // Plain paths stop at 260 units; long-path forms do not.
  std::u16string deep = u"C:\\deep";
  while (deep.size() < 300) deep += u"\\0123456789";
  // The loop adds 11 units at a time to the 7 of C:\deep and stops after 27 rounds at 7 + 297 =
  // 304. With \f the path has 306 units, past the limit for plain paths.
  fake.addFile(deep + u"\\f", "z");
  EXPECT_EQ(attributesOf(fake, deep + u"\\f"), kInvalidAttributes);
  EXPECT_EQ(attributesOf(fake, u"\\\\?\\" + deep + u"\\f"), kAttrNormal);
  // A drive alone switches to that drive's remembered folder.
  EXPECT_TRUE(fake.setCurrentFolder(u"D:").ok());
  EXPECT_EQ(fake.current(), u"D:\\data");
  EXPECT_TRUE(fake.setCurrentFolder(u"C:").ok());
  // No setDriveFolder call named C:, so its folder comes from the earlier setCurrent and has
  // outlived the switch to D:.
  EXPECT_EQ(fake.current(), u"C:\\work");
  EXPECT_FALSE(fake.setCurrentFolder(u"C:\\work\\f.txt").ok());
}

TEST(FakePlatformTest, NinetyFiveFamilyGoesThroughTheNarrowCodePage) {
  FakePlatform fake(1);
  fake.addFile(u"C:\\caf\u00e9.txt", "x");
  fake.addFile(u"C:\\long.txt", "x");
  EXPECT_EQ(attributesOf(fake, u"C:\\caf\u00e9.txt"), kAttrNormal);
  // U+0101 has no place in the narrow code page and turns into a question mark, while U+00E9
  // survives as the byte E9. The lookup is therefore for another name, which the next line reads
  // from the log before a further call is added to it.
  EXPECT_EQ(attributesOf(fake, u"C:\\caf\u0101.txt"), kInvalidAttributes);
  EXPECT_EQ(fake.calls().back().argument, u"C:\\caf?.txt");
  // The file exists, but this family does not accept the long-path prefix.
  EXPECT_EQ(attributesOf(fake, u"\\\\?\\C:\\long.txt"), kInvalidAttributes);
  EXPECT_EQ(fake.toNarrow(u"\u00e9\u0101"), "\xe9?");
  EXPECT_EQ(fake.fromNarrow("\xe9"), u"\u00e9");
}

TEST(FakePlatformTest, EnvironmentExpansionAsOnWindows) {
  FakePlatform fake;
  fake.setEnv(u"Name", u"v");
  fake.setEnv(u"GROW", u"%GROW%%GROW%");
  std::u16string expanded;
  std::uint32_t room = 4;
  // The name matches in any letter case, an unset name stays as written and a lone percent sign is
  // kept. The result has 11 units, and room, which went in as 4, comes back as 12: the text and
  // its terminator.
  EXPECT_TRUE(fake.expandEnvironment(u"%NAME%|%unset%|%", &room, &expanded).ok());
  EXPECT_EQ(expanded, u"v|%unset%|%");
  EXPECT_EQ(room, 12u);
  std::u16string text = u"%GROW%";
  Status status;
  // Each pass turns one %GROW% into two, so the text doubles from 6 units to 12, 24 and so on.
  // Twenty passes would reach 6,291,456 units; expansion has to fail before that, and the loop
  // stops at the first failure.
  for (int i = 0; i < 20 && status.ok(); ++i) {
    status = fake.expandEnvironment(text, &room, &expanded);
    text = expanded;
  }
  EXPECT_FALSE(status.ok());
}

TEST(FakePlatformTest, MappingsAndViews) {
  FakePlatform fake;
  // View offsets must be multiples of this: 4 is accepted below and 2 is refused.
  fake.setGranularity(4);
  fake.addFile(u"C:\\f.bin", "0123456789");
  fake.addFile(u"C:\\empty.bin");
  {
    std::unique_ptr<ReadableFile> file;
    ASSERT_TRUE(fake.openForReading(u"\\\\?\\C:\\f.bin", &file).ok());
    std::unique_ptr<FileMapping> mapping;
    ASSERT_TRUE(file->map(0, &mapping).ok());
    // The mapping outlives its file.
    file.reset();
    std::unique_ptr<MappedView> view;
    // Bytes 4 to 9 are exactly the rest of the ten-byte file. The later view at 8 is aligned too,
    // but would end at 12 and so fails.
    ASSERT_TRUE(mapping->view(4, 6, &view).ok());
    std::string seen;
    EXPECT_TRUE(
        fake.guardViewRead([&] { seen.assign(static_cast<const char*>(view->data()), 6); }).ok());
    EXPECT_EQ(seen, "456789");
    std::unique_ptr<MappedView> other;
    EXPECT_EQ(mapping->view(2, 4, &other).code(), kErrorMappedAlignment);
    EXPECT_FALSE(mapping->view(8, 4, &other).ok());
    EXPECT_EQ(other, nullptr);
    // A file cut short under its view fails the guarded read instead of crashing.
    fake.setContent(u"C:\\f.bin", "0123");
    // The callback must not run at all; if it did, FAIL would report it.
    EXPECT_FALSE(fake.guardViewRead([] { FAIL() << "read a lost page"; }).ok());
    EXPECT_EQ(fake.openViews(), 1u);
  }
  std::unique_ptr<ReadableFile> empty;
  ASSERT_TRUE(fake.openForReading(u"C:\\empty.bin", &empty).ok());
  std::unique_ptr<FileMapping> mapping;
  // An empty file opens normally but cannot be mapped.
  EXPECT_EQ(empty->map(0, &mapping).code(), kErrorFileInvalid);
  empty.reset();
  EXPECT_EQ(fake.openHandles(), 0u);
  EXPECT_EQ(fake.openViews(), 0u);
}

TEST(FakePlatformTest, FaultsCallLogByteFilesAndModules) {
  FakePlatform fake;
  fake.addFile(u"C:\\f.txt", "abc");
  // The next two attributes calls fail and the third works again. Failed calls are counted too,
  // hence the 3 below.
  fake.failNext("attributes", kErrorPathNotFound, 2);
  std::uint32_t attributes = 0;
  EXPECT_EQ(fake.attributes(u"C:\\f.txt", &attributes).code(), kErrorPathNotFound);
  EXPECT_EQ(fake.attributes(u"C:\\f.txt", &attributes).code(), kErrorPathNotFound);
  EXPECT_TRUE(fake.attributes(u"C:\\f.txt", &attributes).ok());
  EXPECT_EQ(attributes, kAttrNormal);
  EXPECT_EQ(fake.callCount("attributes"), 3);
  EXPECT_EQ(fake.calls().back().argument, u"C:\\f.txt");

  {
    std::unique_ptr<ByteFile> out;
    ASSERT_TRUE(fake.openBytes(u"C:\\f.txt", ByteFiles::OpenMode::kAppend, &out).ok());
    EXPECT_TRUE(out->write("de", 2).ok());
  }
  EXPECT_EQ(fake.contentOf(u"C:\\f.txt"), "abcde");
  std::unique_ptr<ByteFile> missing;
  // Write mode does not create the folder that is absent here.
  EXPECT_FALSE(fake.openBytes(u"C:\\missing\\x.txt", ByteFiles::OpenMode::kWrite, &missing).ok());

  int marker = 0;
  fake.addModule("aamd532.dll", {{"MDStringFix", &marker}});
  EXPECT_TRUE(fake.findModule("aamd532.dll").ok());
  std::unique_ptr<LoadedModule> module;
  // A full path in other letter case finds the module that was added by its bare name.
  ASSERT_TRUE(fake.loadModule("C:\\prog\\AAMD532.DLL", &module).ok());
  EXPECT_EQ(module->routine("MDStringFix"), &marker);
  EXPECT_EQ(module->routine("other"), nullptr);
  // Lets go of the module before the same pointer is passed to a load that must fail.
  module.reset();
  EXPECT_FALSE(fake.loadModule("missing.dll", &module).ok());
  EXPECT_FALSE(fake.findModule("missing.dll").ok());
  EXPECT_EQ(fake.openHandles(), 0u);
}

}  // namespace
}  // namespace twinnow
