// Wipes where no hold folder can be made: on a real full disk (no free block, no free inode),
// and through the hold that then stands in, the file kept open under its own name, while the
// tree changes at each step.

#ifdef __linux__

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/posix/posix_error.h"
#include "files/posix/posix_open_hold.h"
#include "files/wipe.h"
#include "support/image_mount.h"
#include "support/race_tree.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

// The system platform, except that every file is held as it is where no hold folder can be made.
class InPlaceHoldPlatform : public PlatformWrapper {
 public:
  InPlaceHoldPlatform() : PlatformWrapper(systemPlatform()) {}
  // Stands in for the system's own hold: opens the file's parent folder and hands it, with the
  // bare file name, to holdOpenFile. ENOSPC goes along as the reason no hold folder could be made;
  // the trash and hard link test below expects to get that code back.
  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override {
    const fs::path file(utf16ToUtf8(path));
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return posix::posixError(errno);
    return posix::holdOpenFile(folder, file.filename().string(), posix::posixError(ENOSPC), held);
  }
};

// Puts the kept copy a/p and its duplicate b/q on a platform that holds files in place. The
// RacingPlatform wrapped around it runs a test's steps before the hold, after it or right before
// the remove.
class InPlaceHoldTest : public RaceTreeTest {
 public:
  void SetUp() override { resetInPlace(); }
  void resetInPlace() {
    // The platform is replaced along with the tree, so the steps an earlier case set on it are
    // gone too.
    reset();
    // Static, because it has to outlive the RacingPlatform objects that are built on it.
    static InPlaceHoldPlatform inPlace;
    platform = std::make_unique<RacingPlatform>(inPlace);
    files = std::make_unique<FileSystem>(*platform);
    files->detectPlatform();
  }
  fs::path at(const std::string& relative) const { return dir.path() / relative; }
};

// A file held in place keeps its own name, so that name can come to lead elsewhere between two
// steps of the wipe. Apart from the first, each case makes one such change and compares the whole
// tree afterwards: the wipe must answer kChanged and leave the files where the change put them.
TEST_F(InPlaceHoldTest, NoStepOfAWipeLosesContentOrDeletesAnotherFile) {
  struct Case {
    const char* name;
    std::function<void(InPlaceHoldTest&)> arrange;  // sets the platform's steps
    WipeOutcome outcome;
    std::map<std::string, std::string> after;
  };
  const std::string c = copyContent('c');
  const std::string e = "edited";  // another size: the change shows whatever the clock's grain
  const std::string u = "unrelated";
  const Case cases[] = {
      {"nothing changes", nullptr, WipeOutcome::kDeleted, {{"a/p", c}, {"b/x", u}}},
      {"duplicate exchanged with an unrelated file once it is held",
       [](InPlaceHoldTest& t) {
         // The held file now lies at b/x while b/q leads to the unrelated file, so a delete by
         // name would destroy the wrong content.
         t.platform->afterHold = [&t] { exchange(t.at("b/q"), t.at("b/x")); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", u}, {"b/x", c}}},
      {"duplicate exchanged with an unrelated file right before the delete",
       [](InPlaceHoldTest& t) {
         t.platform->beforeRemove = [&t] { exchange(t.at("b/q"), t.at("b/x")); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", u}, {"b/x", c}}},
      {"kept copy moved over the duplicate's name right before the delete",
       [](InPlaceHoldTest& t) {
         // The rename takes a/p away and puts its content under b/q, the last name that leads to
         // it. Deleting b/q now would lose the content for good.
         t.platform->beforeRemove = [&t] { fs::rename(t.at("a/p"), t.at("b/q")); };
       },
       WipeOutcome::kChanged,
       {{"b/q", c}, {"b/x", u}}},
      {"duplicate moved away right before the delete",
       [](InPlaceHoldTest& t) {
         t.platform->beforeRemove = [&t] { fs::rename(t.at("b/q"), t.at("b/moved")); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/moved", c}, {"b/x", u}}},
      {"duplicate edited under its name once it is held",
       [&e](InPlaceHoldTest& t) {
         t.platform->afterHold = [&t, &e] { t.dir.writeFile("b/q", e); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", e}, {"b/x", u}}},
      {"duplicate replaced by a link to the kept copy right before the hold",
       [](InPlaceHoldTest& t) {
         // If the link were followed, it would lead to the kept copy itself, which would then be
         // compared with itself and found equal.
         t.platform->beforeHold = [&t] {
           fs::remove(t.at("b/q"));
           fs::create_symlink(t.at("a/p"), t.at("b/q"));
         };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/x", u}}},
      {"duplicate replaced by a pipe right before the hold",
       [](InPlaceHoldTest& t) {
         // Opening a pipe for reading normally waits for a writer, and none comes here, so a hold
         // that opened it plainly would never return.
         t.platform->beforeHold = [&t] {
           fs::remove(t.at("b/q"));
           ASSERT_EQ(::mkfifo(t.at("b/q").c_str(), 0644), 0);
         };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/x", u}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    resetInPlace();
    dir.writeFile("b/x", u);
    if (test.arrange) test.arrange(*this);
    const WipeResult result = wipe();
    EXPECT_EQ(result.outcome, test.outcome);
    EXPECT_TRUE(result.leftAt.empty());
    EXPECT_EQ(tree(), test.after);
    EXPECT_TRUE(noHoldLeft("b"));
  }
}

TEST_F(InPlaceHoldTest, WhatNeedsRoomIsRefusedWithTheReasonAndNothingChanges) {
  using Act = WipeResult (*)(FileSystem&, const ListedFile&, const ListedFile&,
                             const std::function<bool()>&);
  const struct {
    const char* name;
    Act act;
  } cases[] = {{"trash", &trashDuplicate}, {"hard link", &linkDuplicate}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    resetInPlace();
    const WipeResult result = test.act(*files, listed("b/q"), listed("a/p"), nullptr);
    EXPECT_EQ(result.outcome, WipeOutcome::kNotDeleted);
    EXPECT_EQ(result.error.systemCode(), ENOSPC);
    EXPECT_EQ(tree(), (std::map<std::string, std::string>{{"a/p", copyContent('c')},
                                                          {"b/q", copyContent('c')}}));
    // A link count of 1 shows that the kept copy gained no second name, which equal contents alone
    // would not reveal.
    EXPECT_EQ(fs::hard_link_count(at("a/p")), 1u);
  }
}

// The clone works on the held file and deletes no name, so an exchange of names beforehand does no
// harm: the outcome is the same in both cases and the unrelated file keeps its content. kDeleted
// stands for success here although the duplicate is still in the tree.
TEST_F(InPlaceHoldTest, ACloneSharesTheBlocksOfTheHeldFileWhereverItsNameLeads) {
  // The image is mounted before resetInPlace lays out the copies, so that they land on a file
  // system that can share blocks.
  SharingMount mount(dir.path());
  if (!mount.mounted()) GTEST_SKIP() << "no btrfs or XFS image could be made and mounted here";
  const std::string c = copyContent('c');
  const std::string u = "unrelated";
  const struct {
    const char* name;
    bool exchange;  // the duplicate and b/x exchanged right before the clone
    std::map<std::string, std::string> after;
    const char* shared;  // the held duplicate, where it is afterwards
  } cases[] = {
      {"nothing changes", false, {{"a/p", c}, {"b/q", c}, {"b/x", u}}, "b/q"},
      {"duplicate exchanged with an unrelated file right before the clone",
       true,
       {{"a/p", c}, {"b/q", u}, {"b/x", c}},
       "b/x"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    resetInPlace();
    dir.writeFile("b/x", u);
    if (test.exchange) platform->beforeRemove = [this] { exchange(at("b/q"), at("b/x")); };
    const WipeResult result = cloneDuplicate(*files, listed("b/q"), listed("a/p"), nullptr);
    EXPECT_EQ(result.outcome, WipeOutcome::kDeleted);
    EXPECT_EQ(tree(), test.after);
    const std::uint64_t extent = firstExtent(at("a/p"));
    // An extent of 0 gives nothing to compare. Otherwise equal first extents show that the two
    // files begin in the same blocks.
    if (extent != 0) {
      EXPECT_EQ(firstExtent(at(test.shared)), extent);
    }
  }
}

// Five pairs of copies on a file system then filled up, wiped as the user nobody (the test runs
// as root, which could mount the image).
class FullDiskWipeTest : public ::testing::Test {
 public:
  // The disks lie over folders of dir_, so they have to go before dir_ is destroyed.
  void TearDown() override { disks_.clear(); }

  // A fresh full disk in the folder `name`, the pairs t/k<i> (kept) and t/d<i> on it; its path,
  // or empty with `*skip` saying why there is none.
  fs::path makeFullDisk(const std::string& name, FullDisk::Exhaust what, std::string* skip) {
    ::chmod(dir_.path().c_str(), 0755);
    const fs::path over = dir_.makeDir(name);
    disks_.push_back(std::make_unique<FullDisk>(over));
    if (!disks_.back()->failure().empty()) {
      *skip = disks_.back()->failure();
      return {};
    }
    // The pairs are written before the fill, because afterwards there is no room for them.
    for (int i = 0; i < kPairs; ++i) {
      const std::string content = pairContent(i);
      dir_.writeFile(name + "/t/k" + std::to_string(i), content);
      dir_.writeFile(name + "/t/d" + std::to_string(i), content);
    }
    for (const auto& entry : fs::recursive_directory_iterator(over / "t")) {
      EXPECT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
    }
    // The iterator above does not visit t itself, and deleting a name takes write permission on
    // the folder that holds it.
    EXPECT_EQ(::chown((over / "t").c_str(), 65534, 65534), 0);
    EXPECT_TRUE(disks_.back()->fill(what, over / "fill")) << "the disk could not be filled";
    return over;
  }
  // Length and letter both depend on i, so a mix-up of pairs shows: pair 0 is 20000 times 'a',
  // pair 4 is 24000 times 'e'.
  static std::string pairContent(int i) { return std::string(20000 + 1000 * i, 'a' + i); }

  static constexpr int kPairs = 5;
  TempDir dir_;

 private:
  std::vector<std::unique_ptr<FullDisk>> disks_;
};

// Takes the size, time and id as they are now, the record a wipe is given of a file. The check is
// an EXPECT because an ASSERT cannot be used in a function that returns a value.
ListedFile listedAt(const fs::path& file) {
  FileStatus status;
  EXPECT_TRUE(systemPlatform().fileStatus(u16(file.string()), &status).ok()) << file;
  return ListedFile{u16(file.string()), status.size, status.lastWrite, status.id};
}

TEST_F(FullDiskWipeTest, EveryVerifiedDuplicateIsDeletedAndWhatNeedsRoomIsRefused) {
  using Act = WipeResult (*)(FileSystem&, const ListedFile&, const ListedFile&,
                             const std::function<bool()>&);
  const struct {
    const char* name;
    FullDisk::Exhaust what;
    Act act;
    WipeOutcome outcome;
  } cases[] = {
      {"delete, no free block", FullDisk::Exhaust::kBlocks, &wipeDuplicate, WipeOutcome::kDeleted},
      {"delete, no free inode", FullDisk::Exhaust::kInodes, &wipeDuplicate, WipeOutcome::kDeleted},
      {"trash, no free block", FullDisk::Exhaust::kBlocks, &trashDuplicate,
       WipeOutcome::kNotDeleted},
      {"hard link, no free inode", FullDisk::Exhaust::kInodes, &linkDuplicate,
       WipeOutcome::kNotDeleted},
  };
  int number = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::string skip;
    const fs::path disk = makeFullDisk("disk" + std::to_string(number++), test.what, &skip);
    if (disk.empty()) GTEST_SKIP() << skip;
    std::vector<ListedFile> kept;
    std::vector<ListedFile> doomed;
    std::uint64_t bytes = 0;
    for (int i = 0; i < kPairs; ++i) {
      kept.push_back(listedAt(disk / ("t/k" + std::to_string(i))));
      doomed.push_back(listedAt(disk / ("t/d" + std::to_string(i))));
      bytes += doomed.back().size;
    }
    const std::uint64_t freeBefore = FullDisk::freeBytes(disk);
    const std::uint64_t inodesBefore = FullDisk::freeInodes(disk);

    // Each wipe's outcome, and for a refusal the system's reason, through a pipe.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    // The results come back through the exit code and the pipe, so a failed write is told by
    // returning 1. Five messages of two ints fit in the pipe's buffer, so nobody has to read while
    // the wipes run.
    const int exit = asNobody([&] {
      FileSystem plain(systemPlatform());
      plain.detectPlatform();
      for (int i = 0; i < kPairs; ++i) {
        const WipeResult result = test.act(plain, doomed[i], kept[i], nullptr);
        const int said[2] = {static_cast<int>(result.outcome), result.error.systemCode()};
        if (::write(channel[1], said, sizeof said) != sizeof said) return 1;
      }
      return 0;
    });
    ::close(channel[1]);
    EXPECT_EQ(exit, 0);
    for (int i = 0; i < kPairs; ++i) {
      int said[2] = {-1, -1};
      // The writing end is closed above, so a missing message makes read return 0 and the check
      // fail, instead of waiting forever.
      ASSERT_EQ(::read(channel[0], said, sizeof said), static_cast<ssize_t>(sizeof said));
      EXPECT_EQ(said[0], static_cast<int>(test.outcome)) << "pair " << i;
      if (test.outcome == WipeOutcome::kNotDeleted) {
        EXPECT_EQ(said[1], ENOSPC) << "pair " << i;
      }
    }
    ::close(channel[0]);

    const bool deletes = test.outcome == WipeOutcome::kDeleted;
    for (int i = 0; i < kPairs; ++i) {
      const fs::path duplicate = disk / ("t/d" + std::to_string(i));
      EXPECT_EQ(fileContent(disk / ("t/k" + std::to_string(i))), pairContent(i)) << "pair " << i;
      EXPECT_EQ(fs::exists(duplicate), !deletes) << "pair " << i;
      if (!deletes) {
        EXPECT_EQ(fileContent(duplicate), pairContent(i)) << "pair " << i;
      }
    }
    for (const auto& entry : fs::directory_iterator(disk / "t")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".twinnow-")) << entry.path();
    }
    if (deletes) {
      // Files take whole blocks, so at least their sizes come free: the five duplicates hold 20000
      // + 21000 + 22000 + 23000 + 24000 = 110000 bytes. Inodes are compared exactly, one for each
      // deleted file.
      EXPECT_GE(FullDisk::freeBytes(disk), freeBefore + bytes);
      EXPECT_EQ(FullDisk::freeInodes(disk), inodesBefore + kPairs);
    } else {
      EXPECT_EQ(FullDisk::freeBytes(disk), freeBefore);
    }
  }
}

}  // namespace
}  // namespace twinnow::testing

#endif  // __linux__
