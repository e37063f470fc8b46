// How far a walk goes down: a depth below the root, and the root's own volume. What it lists
// then, and that it never lists a folder it does not enter, on a listing thread neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "files/platform_wrapper.h"
#include "files/walker.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::TempDir;

constexpr std::uint32_t kAnyDepth = std::numeric_limits<std::uint32_t>::max();

// Every folder listed, by whichever thread.
class ListedFolders : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    {
      const std::lock_guard lock(mutex_);
      folders_.insert(folder);
    }
    return target().listFolder(folder, listing);
  }
  std::set<std::u16string> folders() const {
    const std::lock_guard lock(mutex_);
    return folders_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::u16string> folders_;
};

// The names of the files a walk of `root`, bounded by `roots`, reports, sorted.
std::vector<std::u16string> walkedFiles(FileSystem& files, const std::u16string& root,
                                        const std::vector<std::u16string>& roots,
                                        const Descent& descent, unsigned threads) {
  FolderBounds bounds(files);
  for (const std::u16string& r : roots) bounds.addRoot(r);
  WalkControl control;
  control.listingThreads = threads;
  control.descent = descent;
  std::vector<std::u16string> names;
  walkFolder(
      files, root, u"*",
      [&](const WalkEntry& e) {
        if ((e.attributes & kAttrDirectory) == 0) names.push_back(e.name);
      },
      bounds, {}, control);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::u16string> u16s(std::initializer_list<const char*> texts) {
  std::vector<std::u16string> out;
  for (const char* text : texts) out.push_back(utf8ToUtf16(text));
  std::sort(out.begin(), out.end());
  return out;
}

#ifndef _WIN32

class PosixDescentTest : public ::testing::Test {
 protected:
  void SetUp() override { files_.detectPlatform(); }
  std::u16string root() const { return u16(tmp_.path().string()); }

  TempDir tmp_;
  ListedFolders platform_{systemPlatform()};
  FileSystem files_{platform_};
};

// Wide enough that listing threads list folders ahead, and queue their subfolders.
TEST_F(PosixDescentTest, ADepthLimitListsNoFolderBelowIt) {
  tmp_.writeFile("f0", "0");
  tmp_.writeFile("d/f1", "1");
  tmp_.writeFile("d/e/f2", "2");
  tmp_.writeFile("d/e/g/f3", "3");
  for (int i = 0; i < 12; ++i) {
    const std::string number = std::to_string(i);
    tmp_.writeFile(std::string("w").append(number).append("/x/y/deep").append(number), "w");
  }
  tmp_.makeDir("d/empty/below");
  struct Case {
    std::uint32_t depth;
    std::vector<std::u16string> files;
  };
  std::vector<std::u16string> all = u16s({"f0", "f1", "f2", "f3"});
  for (int i = 0; i < 12; ++i) all.push_back(utf8ToUtf16("deep" + std::to_string(i)));
  std::sort(all.begin(), all.end());
  const Case cases[] = {
      {0, u16s({"f0"})}, {1, u16s({"f0", "f1"})}, {2, u16s({"f0", "f1", "f2"})},
      {3, all},          {kAnyDepth, all},
  };
  for (const unsigned threads : {1u, 8u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("depth " + std::to_string(c.depth) + ", threads " + std::to_string(threads));
      ListedFolders listed(systemPlatform());
      FileSystem files(listed);
      files.detectPlatform();
      EXPECT_EQ(walkedFiles(files, root(), {root()}, {.maxDepth = c.depth}, threads), c.files);
      for (const std::u16string& folder : listed.folders()) {
        const std::u16string below = folder.substr(root().size());
        const auto levels =
            static_cast<std::uint32_t>(std::count(below.begin(), below.end(), u'/'));
        // The root itself is "ROOT/", one separator.
        EXPECT_LE(levels, c.depth == kAnyDepth ? levels : c.depth + 1) << utf16ToUtf8(folder);
      }
    }
  }
}

#ifdef __linux__
// A memory file system mounted inside the tree, and a link to it: neither is entered.
TEST_F(PosixDescentTest, OneFileSystemEntersNoMountNorALinkToOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
  tmp_.writeFile("a/f", "f");
  tmp_.writeFile("a/b/h", "h");
  // Deep in a wide tree, where listing threads reach it first.
  for (int i = 0; i < 12; ++i)
    tmp_.makeDir(std::string("w").append(std::to_string(i)).append("/x"));
  const fs::path mounted = tmp_.makeDir("w5/x/m");
  if (::mount("none", mounted.c_str(), "tmpfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "no tmpfs could be mounted here";
  }
  tmp_.writeFile("w5/x/m/g", "g");
  tmp_.writeFile("w5/x/m/sub/g2", "g");
  fs::create_directory_symlink("../w5/x/m", tmp_.path() / "a/to-m");
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ListedFolders listed(systemPlatform());
    FileSystem files(listed);
    files.detectPlatform();
    EXPECT_EQ(walkedFiles(files, root(), {root()}, {.sameVolume = true}, threads),
              u16s({"f", "h"}));
    for (const std::u16string& folder : listed.folders()) {
      EXPECT_EQ(folder.find(u"/m/"), std::u16string::npos) << utf16ToUtf8(folder);
      EXPECT_EQ(folder.find(u"to-m"), std::u16string::npos) << utf16ToUtf8(folder);
    }
    EXPECT_EQ(walkedFiles(files_, root(), {root()}, {}, threads), u16s({"f", "g", "g2", "h"}));
  }
  // A root on the mounted file system is walked there.
  EXPECT_EQ(walkedFiles(files_, root() + u"/w5/x/m", {root()}, {.sameVolume = true}, 1),
            u16s({"g", "g2"}));
  ::umount2(mounted.c_str(), MNT_DETACH);
}
#endif  // __linux__

#endif  // !_WIN32

// The NT family lists no identities: only a reparse point can lead to another volume, and the
// walk asks the folder it leads to. Each drive here is a volume of its own.
class NtVolumes : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    std::unique_ptr<FolderListing> inner;
    const Status opened = target().listFolder(folder, &inner);
    if (!opened.ok()) return opened;
    FileIdentity identity = inner->folder();
    identity.volume = volumeOf(folder);
    *listing = std::make_unique<Listing>(std::move(inner), identity);
    return opened;
  }
  Status fileStatus(const std::u16string& path, FileStatus* status) override {
    const Status got = target().fileStatus(path, status);
    if (got.ok()) status->id.volume = volumeOf(path);
    return got;
  }

 private:
  class Listing final : public FolderListing {
   public:
    Listing(std::unique_ptr<FolderListing> inner, FileIdentity folder)
        : FolderListing(folder), inner_(std::move(inner)) {}
    bool next(FolderEntry* entry) override {
      if (inner_->next(entry)) {
        entry->id = {};
        return true;
      }
      end(inner_->ending());
      return false;
    }

   private:
    std::unique_ptr<FolderListing> inner_;
  };

  // The drive letter of where `path` really is.
  std::uint64_t volumeOf(const std::u16string& path) {
    std::u16string final;
    if (!target().finalPath(path, &final).ok() || final.size() < 5) return 0;
    return final[4];
  }
};

TEST(NtDescentTest, OneVolumeFollowsJunctionsOnItOnly) {
  FakePlatform fake;
  fake.addFile(u"C:\\r\\own.txt");
  fake.addFile(u"C:\\r\\sub\\below.txt");
  fake.addFile(u"C:\\s\\same.txt");
  fake.addFile(u"D:\\d\\other.txt");
  fake.addFolderLink(u"C:\\r\\to-s", u"C:\\s");
  fake.addFolderLink(u"C:\\r\\to-d", u"D:\\d");
  NtVolumes platform(fake);
  FileSystem files(platform);
  files.detectPlatform();
  const std::vector<std::u16string> roots = {u"C:\\r", u"C:\\s", u"D:\\d"};
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    EXPECT_EQ(walkedFiles(files, u"C:\\r", roots, {.sameVolume = true}, threads),
              u16s({"below.txt", "own.txt", "same.txt"}));
    EXPECT_EQ(walkedFiles(files, u"C:\\r", roots, {}, threads),
              u16s({"below.txt", "other.txt", "own.txt", "same.txt"}));
    EXPECT_EQ(walkedFiles(files, u"C:\\r", roots, {.maxDepth = 0, .sameVolume = true}, threads),
              u16s({"own.txt"}));
  }
}

}  // namespace
}  // namespace twinnow
