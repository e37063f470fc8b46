// What every platform gives its callers, on every backend the tests can reach: the scripted
// Windows machine, and the backend the tests were built with (POSIX natively, Win32 under Wine,
// there for both families).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "files/platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/path_helpers.h"
#ifdef _WIN32
#include "files/win32/platform_win32.h"
#endif

namespace twinnow {
namespace {

// A folder to work in on the scripted machine.
class FakeWorld {
 public:
  // On a disk that says it is rotational, so that the contract sees an answer too.
  FakeWorld() {
    fake_.addFolder(u"C:\\work");
    fake_.setRotational(u"C:");
  }
  Platform& platform() { return fake_; }
  // The folder, ending in its separator.
  std::u16string folder() const { return u"C:\\work\\"; }
  // Creates the file and returns the full path to hand to the platform. A relative name may hold a
  // folder, as in "sub/inner.txt", and the listing test counts on that folder existing afterwards.
  std::u16string file(const std::string& relative, const std::string& content) {
    const std::u16string path = folder() + named(relative);
    fake_.addFile(path, content);
    return path;
  }
  std::u16string subfolder(const std::string& relative) {
    const std::u16string path = folder() + named(relative);
    fake_.addFolder(path);
    return path;
  }
  // Widens byte by byte, so only ASCII names come out right. Tests write "/" on every world:
  // "sub/a" becomes "sub\\a", and named("/") alone yields the separator.
  std::u16string named(const std::string& relative) const {
    std::u16string name(relative.begin(), relative.end());
    for (char16_t& c : name) c = c == u'/' ? u'\\' : c;
    return name;
  }

 private:
  testing::FakePlatform fake_;
};

// A temporary folder on the real file system, through the backend this program was built with.
class SystemWorld {
 public:
  // The platform is borrowed and only the temporary folder belongs to this world, so a change to
  // process state, such as the current folder, outlasts a test that does not undo it.
  Platform& platform() { return systemPlatform(); }
  std::u16string folder() const {
    // make_preferred() turns "/" into the system's own separator and changes nothing on POSIX;
    // addSlash supplies the ending that tests rely on when they append a name.
    return addSlash(std::filesystem::path(temp_.path()).make_preferred().u16string());
  }
  std::u16string file(const std::string& relative, const std::string& content) {
    return temp_.writeFile(relative, content).make_preferred().u16string();
  }
  std::u16string subfolder(const std::string& relative) {
    return temp_.makeDir(relative).make_preferred().u16string();
  }
  std::u16string named(const std::string& relative) const {
    return std::filesystem::path(relative).make_preferred().u16string();
  }

 private:
  testing::TempDir temp_;
};

#ifdef _WIN32
// The Win32 backend with the 9x family's narrow routines forced.
class NarrowWorld : public SystemWorld {
 public:
  // The override lives outside this object, so the destructor has to reset it or later tests would
  // run with the narrow routines too.
  NarrowWorld() { win32::overrideVersionPlatformId(1); }
  ~NarrowWorld() { win32::overrideVersionPlatformId(0); }
};
using Worlds = ::testing::Types<FakeWorld, SystemWorld, NarrowWorld>;
#else
using Worlds = ::testing::Types<FakeWorld, SystemWorld>;
#endif

// Runs every test below once per world, each time with a fresh world_. Test bodies reach members
// through "this->" because the base class depends on the type parameter.
template <typename World>
class PlatformContractTest : public ::testing::Test {
 protected:
  Platform& p() { return world_.platform(); }

  // The names of `folder`'s entries other than "." and "..", with their entries.
  std::map<std::u16string, FolderEntry> list(const std::u16string& folder) {
    // Leaving out "." and ".." makes counts comparable whether or not a backend reports them. A
    // failed listing is recorded as a test failure and gives an empty map.
    std::map<std::u16string, FolderEntry> entries;
    std::unique_ptr<FolderListing> listing;
    EXPECT_TRUE(p().listFolder(folder, &listing).ok());
    // The expectation above does not stop the function, so the null pointer has to be caught
    // before the loop uses it.
    if (listing == nullptr) return entries;
    FolderEntry entry;
    while (listing->next(&entry)) {
      if (entry.name != u"." && entry.name != u"..") entries[entry.name] = entry;
    }
    EXPECT_FALSE(listing->next(&entry)) << "a listing that ended stays ended";
    return entries;
  }

  World world_;
};

TYPED_TEST_SUITE(PlatformContractTest, Worlds);

TYPED_TEST(PlatformContractTest, ListsEveryEntryWithItsKindAndSize) {
  this->world_.file("a.txt", "abc");
  this->world_.file("empty.bin", "");
  // Also brings "sub" into being, which makes the third entry; inner.txt must not be counted,
  // since a listing covers one level only.
  this->world_.file("sub/inner.txt", "x");
  const auto entries = this->list(this->world_.folder());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.at(u"a.txt").attributes & kAttrDirectory, 0u);
  EXPECT_EQ(entries.at(u"a.txt").size, 3u);
  EXPECT_EQ(entries.at(u"empty.bin").size, 0u);
  EXPECT_NE(entries.at(u"sub").attributes & kAttrDirectory, 0u);
  EXPECT_EQ(this->list(this->world_.folder() + u"sub" + this->world_.named("/")).size(), 1u);
}

TYPED_TEST(PlatformContractTest, AFolderKeepsItsIdentityAcrossListings) {
  this->world_.subfolder("one");
  const std::u16string sep = this->world_.named("/");
  // All three listings are open at once, so two on the same folder must not disturb each other.
  std::unique_ptr<FolderListing> first, again, other;
  ASSERT_TRUE(this->p().listFolder(this->world_.folder(), &first).ok());
  ASSERT_TRUE(this->p().listFolder(this->world_.folder(), &again).ok());
  ASSERT_TRUE(this->p().listFolder(this->world_.folder() + u"one" + sep, &other).ok());
  // An unknown identity says nothing about sameness, so there is nothing to compare.
  if (!first->folder().known) GTEST_SKIP() << "the file system gives no identities";
  EXPECT_EQ(first->folder(), again->folder());
  EXPECT_NE(first->folder(), other->folder());
}

TYPED_TEST(PlatformContractTest, ListingWhatIsNoFolderFails) {
  const std::u16string file = this->world_.file("f.txt", "x");
  const std::u16string sep = this->world_.named("/");
  // The second case is an existing file with a separator behind it: the name is found, yet it is
  // no folder.
  for (const std::u16string& folder : {this->world_.folder() + u"missing" + sep, file + sep}) {
    std::unique_ptr<FolderListing> listing;
    const Status status = this->p().listFolder(folder, &listing);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.code(), 0u);
    EXPECT_EQ(listing, nullptr);
  }
}

TYPED_TEST(PlatformContractTest, AttributesTellFilesFromFoldersAndMissingPaths) {
  const std::u16string file = this->world_.file("f.txt", "x");
  const std::u16string folder = this->world_.subfolder("d");
  std::uint32_t attributes = 0;
  ASSERT_TRUE(this->p().attributes(file, &attributes).ok());
  EXPECT_EQ(attributes & kAttrDirectory, 0u);
  ASSERT_TRUE(this->p().attributes(folder, &attributes).ok());
  EXPECT_NE(attributes & kAttrDirectory, 0u);
  const Status missing = this->p().attributes(this->world_.folder() + u"missing.txt", &attributes);
  EXPECT_EQ(missing.code(), kErrorFileNotFound);
  // The variable still held the folder's attributes from the call before, so this proves that a
  // failure overwrites it.
  EXPECT_EQ(attributes, kInvalidAttributes);
  // A path below a file has to fail, but which error it gives is left open.
  const Status below = this->p().attributes(file + this->world_.named("/below"), &attributes);
  EXPECT_FALSE(below.ok());
  EXPECT_EQ(attributes, kInvalidAttributes);
}

TYPED_TEST(PlatformContractTest, ReadOnlyComesAndGoesAndDeletingIsOnce) {
  const std::u16string file = this->world_.file("f.txt", "x");
  std::uint32_t attributes = 0;
  ASSERT_TRUE(this->p().setAttributes(file, kAttrReadOnly).ok());
  ASSERT_TRUE(this->p().attributes(file, &attributes).ok());
  // Masked because a backend may report other attributes alongside this one.
  EXPECT_EQ(attributes & kAttrReadOnly, kAttrReadOnly);
  // Has to come before the deletion, since Windows refuses to delete a read-only file.
  ASSERT_TRUE(this->p().setAttributes(file, kAttrNormal).ok());
  ASSERT_TRUE(this->p().attributes(file, &attributes).ok());
  EXPECT_EQ(attributes & kAttrReadOnly, 0u);
  EXPECT_TRUE(this->p().deleteFile(file).ok());
  EXPECT_EQ(this->p().deleteFile(file).code(), kErrorFileNotFound);
  EXPECT_EQ(this->p().setAttributes(file, kAttrNormal).code(), kErrorFileNotFound);
}

TYPED_TEST(PlatformContractTest, MapsViewsAtGranularityOffsets) {
  const std::uint32_t granularity = this->p().allocationGranularity();
  ASSERT_GT(granularity, 0u);
  // Clearing the lowest set bit of a power of two leaves zero: 65536 & 65535 is 0.
  EXPECT_EQ(granularity & (granularity - 1), 0u) << "a power of two";
  // Two full grains and ten bytes, so that a view at the third grain covers exactly the ten bytes
  // left.
  std::string content(2 * static_cast<std::size_t>(granularity) + 10, '\0');
  // A period of 23 never divides a power of two, so the bytes at a grain differ from those at the
  // start. With a grain of 65536 the tail begins with 's' and the file with 'a', which would
  // expose a view at the wrong offset.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
  const std::u16string path = this->world_.file("m.bin", content);

  std::unique_ptr<ReadableFile> file;
  ASSERT_TRUE(this->p().openForReading(path, &file).ok());
  std::uint64_t size = 0;
  ASSERT_TRUE(file->size(&size).ok());
  EXPECT_EQ(size, content.size());
  std::unique_ptr<FileMapping> mapping;
  ASSERT_TRUE(file->map(size, &mapping).ok());
  // The mapping stands on its own once the file is closed.
  file.reset();

  std::unique_ptr<MappedView> view;
  ASSERT_TRUE(mapping->view(2 * std::uint64_t{granularity}, 10, &view).ok());
  EXPECT_EQ(view->length(), 10u);
  std::string seen;
  // Reading mapped memory can raise a fault when the file shrinks or its disk fails, so the copy
  // runs inside the guard, which answers with a status.
  EXPECT_TRUE(this->p()
                  .guardViewRead([&] { seen.assign(static_cast<const char*>(view->data()), 10); })
                  .ok());
  EXPECT_EQ(seen, content.substr(2 * static_cast<std::size_t>(granularity)));

  std::unique_ptr<MappedView> failed;
  // These 16 bytes lie well inside the file, so only the offset can be the reason for the refusal.
  EXPECT_FALSE(mapping->view(granularity / 2, 16, &failed).ok()) << "an offset off the grain";
  // The offset is valid, but only ten bytes remain behind it. POSIX mmap accepts a length past the
  // end of the file, so there the backend has to refuse by itself.
  EXPECT_FALSE(mapping->view(2 * std::uint64_t{granularity}, granularity, &failed).ok())
      << "a view past the end";
  EXPECT_EQ(failed, nullptr);
}

// Read calls at any offset, on files opened either way; reads from where they stand go on
// from the start.
TYPED_TEST(PlatformContractTest, ReadsAtOffsets) {
  // Longer than 65536 bytes, so that an offset beyond the first 64 KiB still has a full buffer
  // behind it.
  std::string content(70000, '\0');
  // The term i * 7 alone repeats every 256 bytes; i / 251 shifts it by one or two each time, so
  // neighbouring blocks differ and a read from the wrong block shows.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  const std::u16string path = this->world_.file("r.bin", content);
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "openListedFile" : "openForReading");
    std::unique_ptr<ReadableFile> file;
    ASSERT_TRUE(
        (listed ? this->p().openListedFile(path, &file) : this->p().openForReading(path, &file))
            .ok());
    std::uint64_t size = 0;
    ASSERT_TRUE(file->size(&size).ok());
    EXPECT_EQ(size, content.size());
    char buffer[100];
    std::int64_t count = -1;
    // Comes before any readAt, so it must deliver the file's first bytes.
    ASSERT_TRUE(file->read(buffer, 10, &count).ok());
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), content.substr(0, 10));
    // Offsets go forward and then back. Seven bytes before the end give a short count, and at or
    // past the end the count is 0 with a good status. The last offset needs 64 bits: its low 32
    // bits are all zero, so a truncated offset would read 100 bytes from the start.
    const struct {
      std::uint64_t offset;
      std::size_t expected;
    } cases[] = {{65536 + 3, 100},
                 {5, 100},
                 {content.size() - 7, 7},
                 {content.size(), 0},
                 {std::uint64_t{5} << 32, 0}};
    for (const auto& c : cases) {
      ASSERT_TRUE(file->readAt(c.offset, buffer, sizeof buffer, &count).ok()) << c.offset;
      ASSERT_EQ(count, static_cast<std::int64_t>(c.expected)) << c.offset;
      // substr throws for an offset past the end of the string, so the empty reads must not get
      // that far.
      if (c.expected > 0) {
        EXPECT_EQ(std::string(buffer, c.expected), content.substr(c.offset, c.expected))
            << c.offset;
      }
    }
  }
  std::unique_ptr<ReadableFile> file;
  EXPECT_EQ(this->p().openListedFile(this->world_.folder() + u"missing.bin", &file).code(),
            kErrorFileNotFound);
  EXPECT_EQ(file, nullptr);
}

TYPED_TEST(PlatformContractTest, OpeningAndMappingFailures) {
  std::unique_ptr<ReadableFile> file;
  EXPECT_EQ(this->p().openForReading(this->world_.folder() + u"missing.bin", &file).code(),
            kErrorFileNotFound);
  EXPECT_EQ(file, nullptr);
  const std::u16string empty = this->world_.file("empty.bin", "");
  // Opening an empty file is fine; only mapping it fails, so callers have to treat size 0 apart.
  ASSERT_TRUE(this->p().openForReading(empty, &file).ok());
  std::unique_ptr<FileMapping> mapping;
  EXPECT_FALSE(file->map(0, &mapping).ok()) << "an empty file cannot be mapped";
  EXPECT_EQ(mapping, nullptr);
}

TYPED_TEST(PlatformContractTest, TextFilesAreWrittenAppendedAndReadBack) {
  const std::u16string path = this->world_.folder() + u"list.lst";
  // The file is closed when the lambda returns, so each step finds the previous one finished. A
  // failed assertion inside leaves only the lambda, not the test.
  const auto put = [&](ByteFiles::OpenMode mode, const std::string& text) {
    std::unique_ptr<ByteFile> file;
    ASSERT_TRUE(this->p().openBytes(path, mode, &file).ok());
    EXPECT_TRUE(file->write(text.data(), static_cast<std::int64_t>(text.size())).ok());
  };
  // Longer than the text that replaces it, so bytes left over would show if kWrite did not empty
  // the file first.
  put(ByteFiles::OpenMode::kWrite, "old contents\r\n");
  put(ByteFiles::OpenMode::kWrite, "one\r\n");
  put(ByteFiles::OpenMode::kAppend, "two\r\n");
  std::unique_ptr<ByteFile> file;
  ASSERT_TRUE(this->p().openBytes(path, ByteFiles::OpenMode::kRead, &file).ok());
  char buffer[64];
  std::int64_t count = 0;
  ASSERT_TRUE(file->read(buffer, sizeof buffer, &count).ok());
  // The line ends come back byte for byte: nothing translates "\r\n" in either direction.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "one\r\ntwo\r\n");
  // The end of the file is a successful read of 0 bytes, not an error.
  ASSERT_TRUE(file->read(buffer, sizeof buffer, &count).ok());
  EXPECT_EQ(count, 0);
  // Emptied first, so that the null check at the end speaks about the failed open.
  file.reset();
  EXPECT_FALSE(
      this->p()
          .openBytes(this->world_.folder() + u"missing.lst", ByteFiles::OpenMode::kRead, &file)
          .ok());
  EXPECT_EQ(file, nullptr);
}

TYPED_TEST(PlatformContractTest, EnvironmentAndCurrentFolder) {
  ASSERT_TRUE(this->p().setEnvironmentVariable(u"TWINNOW_CONTRACT", u"value").ok());
  std::u16string expanded;
  // Too small on purpose: the result has 30 units. One call must still deliver the whole text and
  // raise the room to at least 31, counting the terminator.
  std::uint32_t room = 4;
  ASSERT_TRUE(
      this->p()
          .expandEnvironment(u"%TWINNOW_CONTRACT%|%TWINNOW_CONTRACT_UNSET%", &room, &expanded)
          .ok());
  EXPECT_EQ(expanded, u"value|%TWINNOW_CONTRACT_UNSET%");
  EXPECT_GE(room, expanded.size() + 1);
  this->p().setEnvironmentVariable(u"TWINNOW_CONTRACT", u"");

  std::u16string saved;
  // On the real backend this is the folder of the whole test process, so it is kept and set again
  // at the end, before the world's folder goes away.
  ASSERT_TRUE(this->p().currentFolder(&saved).ok());
  this->world_.file("here.txt", "x");
  ASSERT_TRUE(this->p().setCurrentFolder(this->world_.folder()).ok());
  // A relative name now means a name in that folder.
  std::uint32_t attributes = 0;
  EXPECT_TRUE(this->p().attributes(u"here.txt", &attributes).ok());
  EXPECT_FALSE(this->p().setCurrentFolder(this->world_.folder() + u"missing").ok());
  EXPECT_TRUE(this->p().setCurrentFolder(saved).ok());
}

// Whatever the disk, a file and its folder lie on the same one; a missing path is no answer.
TYPED_TEST(PlatformContractTest, AFileLiesOnTheDiskOfItsFolder) {
  const std::u16string file = this->world_.file("d.bin", "x");
  // Returns the error code with the answer, so that two paths can be compared in one step. The
  // flag starts as true to prove that a failure sets it to false.
  const auto ask = [&](const std::u16string& path) {
    bool rotational = true;
    const Status status = this->p().onRotationalDisk(path, &rotational);
    if (!status.ok()) {
      EXPECT_FALSE(rotational) << "unknown counts as not rotational";
      return std::make_pair(status.code(), false);
    }
    return std::make_pair(kErrorSuccess, rotational);
  };
  const auto folder = ask(this->world_.folder());
  // A backend may be unable to tell; that counts as an answer here, and the file must then get the
  // same one.
  EXPECT_TRUE(folder.first == kErrorSuccess || folder.first == kErrorNotSupported) << folder.first;
  EXPECT_EQ(ask(file), folder);
  const auto missing = ask(this->world_.folder() + u"missing.bin");
  EXPECT_NE(missing.first, kErrorSuccess);
  // "Not supported" speaks about the disk, so a missing path has to give a different error.
  EXPECT_NE(missing.first, kErrorNotSupported);
}

TYPED_TEST(PlatformContractTest, MissingModulesAreNeitherFoundNorLoaded) {
  EXPECT_FALSE(this->p().findModule("twinnow-no-such-module").ok());
  // Starts null and must stay null, so a caller never holds a module that did not load.
  std::unique_ptr<LoadedModule> module;
  EXPECT_FALSE(this->p().loadModule("twinnow-no-such-module", &module).ok());
  EXPECT_EQ(module, nullptr);
}

}  // namespace
}  // namespace twinnow
