// Listed files opened by their names in a run's folder descriptors: every outcome must be what
// an open by whole path gives, whatever became of a folder since its descriptor was taken.

#ifndef _WIN32

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/file_system.h"
#include "files/platform.h"
#include "files/posix/posix_batch_read.h"
#include "files/posix/posix_folder_table.h"
#include "support/batch_ways.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

using posix::BatchReading;
using posix::FolderTable;
using testing::TempDir;

// The descriptors this process has open.
std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

struct Outcome {
  bool opened = false;
  bool ok = false;
  std::string content;
};

// Reads each of `paths` (up to 64 bytes) in one batch through `folders`.
std::vector<Outcome> readBatch(const std::vector<std::string>& paths, FolderTable* folders,
                               BatchReading way) {
  std::vector<ListedRead> reads(paths.size());
  std::vector<std::string> buffers(paths.size(), std::string(64, '\0'));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    reads[i].buffer = buffers[i].data();
    reads[i].length = 64;
  }
  posix::readListedFiles(reads.data(), paths.data(), paths.size(), way, folders);
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(reads[i].count, 0));
    outcomes.push_back({reads[i].opened, reads[i].status.ok(), buffers[i].substr(0, count)});
  }
  return outcomes;
}

// What becomes of folder "a" (holding "a/f" with "old") after its descriptor was taken, and what
// a read of "a/f" then gives: by whole path where the folder is gone from under its name, from
// the folder's new place where it was only moved.
TEST(FolderTableTest, AFolderChangedMidRunGivesWhatItsPathOrItsMovedFolderHolds) {
  struct Case {
    const char* name;
    void (*change)(const TempDir& dir);
    Outcome expected;
  };
  const Case cases[] = {
      {"removed",
       [](const TempDir& dir) { std::filesystem::remove_all(dir.path() / "a"); },
       {false, false, ""}},
      {"removed and made again",
       [](const TempDir& dir) {
         std::filesystem::remove_all(dir.path() / "a");
         dir.writeFile("a/f", "new");
       },
       {true, true, "new"}},
      {"replaced by a file",
       [](const TempDir& dir) {
         std::filesystem::remove_all(dir.path() / "a");
         dir.writeFile("a", "a file");
       },
       {false, false, ""}},
      {"its file removed, another folder's name moved there",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.path() / "a/f");
         dir.writeFile("b/f", "from b");
         std::filesystem::rename(dir.path() / "a", dir.path() / "gone");
         std::filesystem::rename(dir.path() / "b", dir.path() / "a");
       },
       {true, true, "from b"}},
      // The descriptor follows the folder: its file is still read, from the new place.
      {"moved, another put in its place",
       [](const TempDir& dir) {
         std::filesystem::rename(dir.path() / "a", dir.path() / "moved");
         dir.writeFile("a/f", "in its place");
       },
       {true, true, "old"}},
      {"moved",
       [](const TempDir& dir) { std::filesystem::rename(dir.path() / "a", dir.path() / "moved"); },
       {true, true, "old"}},
  };
  for (const BatchReading way : testing::batchWaysHere()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(testing::batchWayName(way)) + ": " + c.name);
      TempDir dir;
      dir.writeFile("a/f", "old");
      dir.writeFile("a/g", "other");
      const std::vector<std::string> first{(dir.path() / "a/g").string()};
      FolderTable folders;
      ASSERT_EQ(readBatch(first, &folders, way)[0].content, "other");
      c.change(dir);
      const std::vector<std::string> paths{(dir.path() / "a/f").string()};
      const Outcome got = readBatch(paths, &folders, way)[0];
      EXPECT_EQ(got.opened, c.expected.opened);
      EXPECT_EQ(got.ok, c.expected.ok);
      EXPECT_EQ(got.content, c.expected.content);
    }
  }
}

// More folders than the table has room for, names with bytes that are not UTF-8, a file at the
// top of the tree and one missing: every file gets its own content, each folder is opened
// once while the table lives, and nothing stays open after it.
TEST(FolderTableTest, EveryFileIsReadAndNoDescriptorOutlivesTheTable) {
  TempDir dir;
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  const std::string odd = "caf\xc3\xa9 \xff\x01";
  for (int folder = 0; folder < 12; ++folder) {
    const std::string name = (folder % 3 == 0 ? odd : "f") + std::to_string(folder);
    for (int file = 0; file < 5; ++file) {
      const std::string leaf = name + "/" + (file == 2 ? odd : "n") + std::to_string(file);
      const std::string content = leaf + " content";
      paths.push_back(dir.writeFile(leaf, content).string());
      contents.push_back(content);
    }
  }
  paths.push_back(dir.writeFile("top", "top content").string());
  contents.push_back("top content");
  paths.push_back((dir.path() / "f1" / "missing").string());
  contents.push_back("");
  // Each folder's files apart: the table meets the folders in another order than the walk.
  std::reverse(paths.begin(), paths.end());
  std::reverse(contents.begin(), contents.end());
  for (const BatchReading way : testing::batchWaysHere()) {
    for (const std::ptrdiff_t room : {0, 5, 100}) {
      SCOPED_TRACE(std::string(testing::batchWayName(way)) + " with room for " +
                   std::to_string(room));
      // The thread's ring, kept for its later batches, is set up first.
      readBatch({paths.back()}, nullptr, way);
      const std::size_t before = openDescriptors();
      {
        FolderTable folders(room);
        for (int pass = 0; pass < 2; ++pass) {
          const std::vector<Outcome> got = readBatch(paths, &folders, way);
          for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(got[i].opened, !contents[i].empty());
            EXPECT_EQ(got[i].content, contents[i]);
          }
        }
        // The twelve folders and the top one, as far as there is room.
        EXPECT_EQ(openDescriptors(), before + std::min<std::size_t>(13, room));
      }
      EXPECT_EQ(openDescriptors(), before);
    }
  }
}

// Many threads meeting the same folders at once: each folder is opened once.
TEST(FolderTableTest, ThreadsMeetingOneFolderOpenItOnce) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int folder = 0; folder < 6; ++folder) {
    for (int file = 0; file < 40; ++file) {
      paths.push_back(
          dir.writeFile(std::to_string(folder) + "/" + std::to_string(file), "x").string());
    }
  }
  for (const BatchReading way : testing::batchWaysHere()) {
    SCOPED_TRACE(testing::batchWayName(way));
    const std::size_t before = openDescriptors();
    FolderTable folders(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        std::vector<std::string> mine(paths);
        std::rotate(mine.begin(), mine.begin() + t * 29, mine.end());
        for (const Outcome& got : readBatch(mine, &folders, way)) EXPECT_EQ(got.content, "x");
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(openDescriptors(), before + 6);
  }
}

// A folder the walk listed and lent to the table is the one its files are opened in: no folder
// is opened again, and the listing's descriptor stays open with the table, not after it.
TEST(FolderTableTest, AListedFolderLentToTheTableIsNotOpenedAgain) {
  TempDir dir;
  const std::vector<std::string> paths{dir.writeFile("a/1", "one").string(),
                                       dir.writeFile("a/2", "two").string()};
  const std::u16string folder = u16((dir.path() / "a").string() + "/");
  for (const BatchReading way : testing::batchWaysHere()) {
    for (const std::ptrdiff_t room : {0, 10}) {
      SCOPED_TRACE(std::string(testing::batchWayName(way)) + " with room for " +
                   std::to_string(room));
      readBatch({paths[0]}, nullptr, way);
      const std::size_t before = openDescriptors();
      {
        FolderTable folders(room);
        {
          std::unique_ptr<FolderListing> listing;
          ASSERT_TRUE(systemPlatform().listFolder(folder, &listing).ok());
          listing->keepFolderIn(&folders);
        }
        const std::size_t kept = room > 0 ? 1 : 0;
        EXPECT_EQ(openDescriptors(), before + kept);
        const std::vector<Outcome> got = readBatch(paths, &folders, way);
        EXPECT_EQ(got[0].content, "one");
        EXPECT_EQ(got[1].content, "two");
        EXPECT_EQ(openDescriptors(), before + kept);
      }
      EXPECT_EQ(openDescriptors(), before);
    }
  }
}

// Through the platform: a run's table, batches and single opens by name in it.
TEST(FolderTableTest, ThePlatformOpensListedFilesInItsFolders) {
  TempDir dir;
  const std::string odd = "\xfe\xff dir";
  const std::u16string path = u16(dir.writeFile(odd + "/" + odd, "content").string());
  Platform& platform = systemPlatform();
  FileSystem fs(platform);
  const std::unique_ptr<ListedFolders> folders = platform.listedFolders();
  ASSERT_NE(folders, nullptr);

  std::vector<char> buffer(20);
  ListedRead one;
  one.path = path;
  one.buffer = buffer.data();
  one.length = static_cast<std::int64_t>(buffer.size());
  platform.readListedFilesIn(folders.get(), &one, 1);
  ASSERT_TRUE(one.opened);
  ASSERT_TRUE(one.status.ok());
  EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(one.count)), "content");

  for (ListedFolders* in : {folders.get(), static_cast<ListedFolders*>(nullptr)}) {
    StatusOr<std::unique_ptr<ReadableFile>> file = fs.openListedFile(path, in);
    ASSERT_TRUE(file.ok());
    std::int64_t count = 0;
    ASSERT_TRUE((*file)->read(buffer.data(), 20, &count).ok());
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(count)), "content");
    const StatusOr<std::unique_ptr<ReadableFile>> missing =
        fs.openListedFile(path + u"-missing", in);
    EXPECT_EQ(missing.status().code(), kErrorFileNotFound);
  }
}

}  // namespace
}  // namespace twinnow

#endif  // _WIN32
