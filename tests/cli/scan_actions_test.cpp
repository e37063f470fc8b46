// The scanner's actions on what it found, through runScan on this system's own file system:
// every action against the ways a duplicate or its kept copy can stand when the action comes.
#include "cli/scan_actions.h"

#include <gtest/gtest.h>

#ifdef __linux__

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/scan.h"
#include "cli/scan_options.h"
#include "files/platform_wrapper.h"
#include "support/race_tree.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A held file whose trash refuses it with the system's reason, as where no trash folder can be
// made on its file system.
class TrashRefused final : public HeldFile {
 public:
  explicit TrashRefused(std::unique_ptr<HeldFile> held) : held_(std::move(held)) {}
  Status status(FileStatus* status) override { return held_->status(status); }
  Status openForReading(std::unique_ptr<ReadableFile>* file) override {
    return held_->openForReading(file);
  }
  Status remove() override { return held_->remove(); }
  Status release(std::u16string* leftAt) override { return held_->release(leftAt); }
  Status trash(std::u16string*) override { return Status::failure(kErrorNotSupported, EACCES); }

 private:
  std::unique_ptr<HeldFile> held_;
};

// The system platform with a step run right before the first file is held, and one after each
// hold: what changes between the listing and the action.
class SteppingPlatform : public PlatformWrapper {
 public:
  SteppingPlatform() : PlatformWrapper(systemPlatform()) {}
  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override {
    if (beforeHold) std::exchange(beforeHold, nullptr)();
    const Status status = PlatformWrapper::holdFile(path, held);
    if (afterHold) afterHold(path, held);
    return status;
  }
  std::function<void()> beforeHold;
  std::function<void(const std::u16string& path, std::unique_ptr<HeldFile>* held)> afterHold;
};

std::string content(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "(gone)";
  const std::string text = testing::streamContent(file);
  std::fclose(file);
  return text;
}

void writeAt(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A fresh folder in /dev/shm (another file system than the temporary folder's, mostly),
// removed with its content when it goes.
class ShmDir {
 public:
  ShmDir() {
    char name[] = "/dev/shm/twinnow-test-XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~ShmDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

ino_t inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool setImmutable(const fs::path& path, bool on) {
  return testing::setInodeFlag(path, FS_IMMUTABLE_FL, on);
}

// What the duplicate is afterwards.
enum class After {
  kGone,       // deleted, or moved into the trash
  kLinked,     // a hard link of the kept copy
  kSymlinked,  // a symbolic link that leads to the kept copy
  kAsItWas,    // untouched, with the content it had
  kAsChanged,  // untouched, with the content it was given after the run
};

struct Stand {
  const char* name;
  // Arranges the tree (kept copy a/keep, duplicate d/dup, both "same"); false: cannot be made
  // here, with the reason in `why`.
  std::function<bool(const fs::path& keep, const fs::path& dup, std::string* why)> arrange;
  // Run right before the duplicate is held.
  std::function<void(const fs::path& keep, const fs::path& dup)> beforeHold;
  bool otherFileSystem = false;
};

class ScanActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dir.path() / "home";
    fs::create_directories(home);
    // The home trash inside the test's own folder.
    if (const char* was = ::getenv("HOME")) savedHome = was;
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }
  // The home goes with the test's folder: later tests in this process get the real one back.
  void TearDown() override {
    if (savedHome) {
      ::setenv("HOME", savedHome->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  std::optional<std::string> savedHome;

  // Runs twinnow-scan with `args` and the folders; the exit status.
  int scan(std::vector<std::string> args, const std::vector<fs::path>& folders) {
    args.push_back("--quiet");
    for (const fs::path& folder : folders) args.push_back(folder.string());
    const ParsedArguments parsed = parseScanArguments(args);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    std::FILE* outFile = std::fopen((dir.path() / "out").c_str(), "w+b");
    std::FILE* errFile = std::fopen((dir.path() / "err").c_str(), "w+b");
    const int status =
        runScan(parsed.options, platform, nullptr, outFile, errFile, {}, [] { return false; });
    out = testing::streamContent(outFile);
    err = testing::streamContent(errFile);
    std::fclose(outFile);
    std::fclose(errFile);
    return status;
  }

  TempDir dir;
  fs::path home;
  SteppingPlatform platform;
  std::string out;
  std::string err;
};

TEST_F(ScanActionTest, EveryActionLeavesEveryContentWhateverStandsWhenItComes) {
  const Stand stands[] = {
      {"a duplicate on the same file system", nullptr, nullptr},
      {"a duplicate on another file system",
       [](const fs::path& keep, const fs::path& dup, std::string* why) {
         struct stat a {
         }, b{};
         if (::stat(keep.parent_path().c_str(), &a) != 0 ||
             ::stat(dup.parent_path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
           *why = "/dev/shm is not another file system here";
           return false;
         }
         return true;
       },
       nullptr, true},
      {"a duplicate in a folder that refuses changes",
       [](const fs::path&, const fs::path& dup, std::string* why) {
         if (setImmutable(dup.parent_path(), true)) return true;
         *why = "the file system takes no immutable flag";
         return false;
       },
       nullptr},
      {"a duplicate that is a hard link of the kept copy already",
       [](const fs::path& keep, const fs::path& dup, std::string*) {
         fs::remove(dup);
         fs::create_hard_link(keep, dup);
         return true;
       },
       nullptr},
      {"a duplicate changed since the run", nullptr,
       [](const fs::path&, const fs::path& dup) {
         std::FILE* file = std::fopen(dup.c_str(), "ab");
         std::fputs(" and more", file);
         std::fclose(file);
       }},
      {"a kept copy gone since the run", nullptr,
       [](const fs::path& keep, const fs::path&) { fs::remove(keep); }},
  };
  struct Action {
    const char* name;
    // What becomes of the duplicate in each stand, in the order above.
    std::vector<After> after;
  };
  const Action actions[] = {
      {"delete",
       {After::kGone, After::kGone, After::kAsItWas, After::kAsItWas, After::kAsChanged,
        After::kAsItWas}},
      {"trash",
       {After::kGone, After::kGone, After::kAsItWas, After::kAsItWas, After::kAsChanged,
        After::kAsItWas}},
      {"hardlink",
       {After::kLinked, After::kAsItWas, After::kAsItWas, After::kLinked, After::kAsChanged,
        After::kAsItWas}},
      {"symlink",
       {After::kSymlinked, After::kSymlinked, After::kAsItWas, After::kAsItWas, After::kAsChanged,
        After::kAsItWas}},
      // This machine's file systems may not share blocks; where they do not, nothing changes.
      {"reflink",
       {After::kAsItWas, After::kAsItWas, After::kAsItWas, After::kAsItWas, After::kAsChanged,
        After::kAsItWas}},
  };
  for (const Action& action : actions) {
    for (std::size_t s = 0; s < std::size(stands); ++s) {
      const Stand& stand = stands[s];
      SCOPED_TRACE(std::string(action.name) + ", " + stand.name);
      const bool shmTrashWasThere =
          fs::exists(fs::path("/dev/shm") / (".Trash-" + std::to_string(::getuid())));
      const ShmDir shm;
      if (stand.otherFileSystem && shm.path().empty()) {
        std::printf("skipped: %s, %s: no /dev/shm\n", action.name, stand.name);
        continue;
      }
      const fs::path keepFolder = dir.path() / "a";
      const fs::path dupFolder = stand.otherFileSystem ? shm.path() / "d" : dir.path() / "d";
      fs::remove_all(keepFolder);
      fs::remove_all(dir.path() / "d");
      fs::create_directories(keepFolder);
      fs::create_directories(dupFolder);
      const fs::path keep = keepFolder / "keep";
      const fs::path dup = dupFolder / "dup";
      writeAt(keep, "same");
      writeAt(dup, "same");
      std::string why;
      if (stand.arrange && !stand.arrange(keep, dup, &why)) {
        std::printf("skipped: %s, %s: %s\n", action.name, stand.name, why.c_str());
        continue;
      }
      if (stand.beforeHold) platform.beforeHold = [&] { stand.beforeHold(keep, dup); };

      const int status = scan({std::string("--act=") + action.name}, {keepFolder, dupFolder});
      setImmutable(dupFolder, false);
      platform.beforeHold = nullptr;

      const After after = action.after[s];
      const bool keptGone = std::string(stand.name).find("kept copy gone") != std::string::npos;
      EXPECT_EQ(content(keep), keptGone ? "(gone)" : "same") << err;
      switch (after) {
        case After::kGone:
          EXPECT_FALSE(fs::exists(dup)) << err;
          break;
        case After::kLinked:
          EXPECT_EQ(content(dup), "same");
          EXPECT_EQ(inode(dup), inode(keep)) << err;
          break;
        case After::kSymlinked:
          EXPECT_TRUE(fs::is_symlink(dup)) << err;
          EXPECT_EQ(content(dup), "same");
          EXPECT_EQ(inode(dup), inode(keep)) << err;
          break;
        case After::kAsItWas:
          EXPECT_EQ(content(dup), "same") << err;
          break;
        case After::kAsChanged:
          EXPECT_EQ(content(dup), "same and more") << err;
          break;
      }
      // Only a file kept for a reason fails the run; one that is a hard link already is not.
      const bool linkedAlready = std::string(stand.name).find("hard link") != std::string::npos;
      const bool actedOrSkipped =
          after == After::kGone || after == After::kLinked || after == After::kSymlinked;
      EXPECT_EQ(status, actedOrSkipped || linkedAlready ? kExitDone : kExitFailed) << err;
      if (std::string(action.name) == "trash" && after == After::kGone) {
        // Restorable from a trash: the file and its .trashinfo.
        const fs::path trash = stand.otherFileSystem ? shm.path().parent_path() /
                                                           (".Trash-" + std::to_string(::getuid()))
                                                     : home / ".local/share/Trash";
        EXPECT_EQ(content(trash / "files" / "dup"), "same");
        EXPECT_TRUE(fs::exists(trash / "info" / "dup.trashinfo"));
        fs::remove(trash / "files" / "dup");
        fs::remove(trash / "info" / "dup.trashinfo");
        // A trash this test made in /dev/shm goes with it.
        std::error_code ignored;
        if (stand.otherFileSystem && !shmTrashWasThere) fs::remove_all(trash, ignored);
      }
    }
  }
}

TEST_F(ScanActionTest, ADryRunChangesNothingAndSaysWhatWouldBeDone) {
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  writeAt(a / "keep", "same");
  writeAt(b / "dup", "same");
  writeAt(b / "empty", "");
  EXPECT_EQ(scan({"--act=delete", "--dry-run", "--act-zero"}, {a, b}), kExitDone) << err;
  EXPECT_EQ(content(b / "dup"), "same");
  EXPECT_TRUE(fs::exists(b / "empty"));
  EXPECT_EQ(err, "would delete '" + (b / "dup").string() + "'\nwould delete '" +
                     (b / "empty").string() +
                     "'\ntwinnow-scan: would delete 2 files, 4 bytes to free\n");

  EXPECT_EQ(scan({"--act=symlink", "--dry-run"}, {a, b}), kExitDone) << err;
  EXPECT_FALSE(fs::is_symlink(b / "dup"));
  EXPECT_EQ(err, "would symlink '" + (b / "dup").string() +
                     "'\ntwinnow-scan: would symlink 1 file, 4 bytes to free\n");

  EXPECT_EQ(scan({"--act=delete", "--act-zero"}, {a, b}), kExitDone) << err;
  EXPECT_FALSE(fs::exists(b / "dup"));
  EXPECT_FALSE(fs::exists(b / "empty"));
  EXPECT_EQ(content(a / "keep"), "same");
}

// A zero-byte file below two listed folders is listed once for each: it is acted on once, and
// its other line is no failure. Two hard links are two names, each acted on.
TEST_F(ScanActionTest, AZeroByteFileListedTwiceIsActedOnOnce) {
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<fs::path> folders;
    std::vector<fs::path> files;  // made empty; the first in a, the second its hard link
    std::string err;
  };
  const std::string pa = a.string();
  const std::string pb = b.string();
  const Case cases[] = {
      {"a folder and one below it",
       {"--act=delete"},
       {a, a / "sub"},
       {a / "sub/z"},
       "deleted '" + pa + "/sub/z'\nskipped '" + pa +
           "/sub/z': already done\ntwinnow-scan: deleted 1 file, 0 bytes freed; skipped 1 line "
           "of a file already done\n"},
      {"a dry run",
       {"--act=delete", "--dry-run"},
       {a, a / "sub"},
       {a / "sub/z"},
       "would delete '" + pa + "/sub/z'\nskipped '" + pa +
           "/sub/z': already done\ntwinnow-scan: would delete 1 file, 0 bytes to free; skipped 1 "
           "line of a file already done\n"},
      {"a folder and a link to it",
       {"--act=delete"},
       {a, b},
       {a / "z"},
       "deleted '" + pa + "/z'\nskipped '" + pb +
           "/z': already done\ntwinnow-scan: deleted 1 file, 0 bytes freed; skipped 1 line of a "
           "file already done\n"},
      {"two hard links of one file",
       {"--act=delete"},
       {a, b},
       {a / "z", b / "z"},
       "deleted '" + pa + "/z'\ndeleted '" + pb +
           "/z'\ntwinnow-scan: deleted 2 files, 0 bytes freed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(a);
    fs::remove_all(b);
    fs::create_directories(a);
    if (std::string(c.name).find("link to it") != std::string::npos) {
      fs::create_directory_symlink(a, b);
    } else {
      fs::create_directories(b);
    }
    writeAt(c.files[0], "");
    if (c.files.size() > 1) fs::create_hard_link(c.files[0], c.files[1]);
    std::vector<std::string> args = c.args;
    args.push_back("--act-zero");

    EXPECT_EQ(scan(args, c.folders), kExitDone) << err;

    EXPECT_EQ(err, c.err);
    const bool dry = std::string(c.name) == "a dry run";
    for (const fs::path& file : c.files) EXPECT_EQ(fs::exists(file), dry) << file;
  }
}

// Files kept for a reason the system gave: each line names the file and the reason, the
// summary counts each reason once for all its files. Names taken while their files were held
// say on their own lines, and in json, where each file was left.
TEST_F(ScanActionTest, KeptFilesGiveTheSystemsReasonCountedOnceInTheSummary) {
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  struct Case {
    const char* name;
    const char* action;
    std::function<void(const std::u16string& path, std::unique_ptr<HeldFile>* held)> afterHold;
    std::string line;  // after "kept 'PATH': "
    std::string summary;
    std::string json;  // what json says of each file
  };
  const Case cases[] = {
      {"names taken meanwhile", "hardlink",
       [](const std::u16string& path, std::unique_ptr<HeldFile>*) {
         writeAt(fs::path(utf16ToUtf8(path)), "new");
       },
       "could not be hard-linked: File exists; its name was taken meanwhile, it is now at '",
       "twinnow-scan: hard-linked 0 files, 0 bytes freed; kept 2 files (could not be "
       "hard-linked: File exists; its name was taken meanwhile: 2)\n",
       "\"done\":\"kept\",\"why\":\"could not be hard-linked: File exists; its name was taken "
       "meanwhile\",\"leftAt\":\"" +
           b.string() + "/"},
      {"no trash folder can be made", "trash",
       [](const std::u16string&, std::unique_ptr<HeldFile>* held) {
         *held = std::make_unique<TrashRefused>(std::move(*held));
       },
       "no trash can take it: Permission denied\n",
       "twinnow-scan: trashed 0 files, 0 bytes moved to the trash; kept 2 files (no trash can "
       "take it: Permission denied: 2)\n",
       "\"done\":\"kept\",\"why\":\"no trash can take it: Permission denied\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(a);
    fs::remove_all(b);
    for (const char* name : {"1", "2"}) {
      writeAt(a / name, name);
      writeAt(b / name, name);
    }
    platform.afterHold = c.afterHold;
    const int status = scan({std::string("--act=") + c.action, "-j1", "--format=json"}, {a, b});
    platform.afterHold = nullptr;

    EXPECT_EQ(status, kExitFailed);
    for (const char* name : {"1", "2"}) {
      EXPECT_NE(err.find("kept '" + (b / name).string() + "': " + c.line), std::string::npos)
          << err;
    }
    EXPECT_TRUE(err.ends_with(c.summary)) << err;
    for (const char* name : {"1", "2"}) {
      EXPECT_NE(out.find("{\"path\":\"" + (b / name).string() + "\"," + c.json), std::string::npos)
          << out;
    }
  }
}

TEST_F(ScanActionTest, JsonSaysWhatWasDoneAndMarksSetsOfOneFile) {
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  writeAt(a / "1", "one");
  writeAt(b / "2", "one");
  writeAt(a / "x", "other");
  fs::create_hard_link(a / "x", b / "y");
  EXPECT_EQ(scan({"--act=hardlink", "--format=json"}, {a, b}), kExitDone) << err;
  const std::string pa = a.string();
  const std::string pb = b.string();
  const auto file = [](const std::string& path) { return "{\"path\":\"" + path + "\"}"; };
  EXPECT_EQ(out, "{\"version\":1,\"sets\":[\n{\"size\":3,\"keep\":" + file(pa + "/1") +
                     ",\"duplicates\":[" + file(pb + "/2") + "],\"done\":[{\"path\":\"" + pb +
                     "/2\",\"done\":\"hard-linked\"}]},\n" + "{\"size\":5,\"keep\":" +
                     file(pa + "/x") + ",\"duplicates\":[" + file(pb + "/y") +
                     "],\"hardlinkOf\":" + file(pa + "/x") + ",\"done\":[{\"path\":\"" + pb +
                     "/y\",\"done\":\"skipped\",\"hardlinkOf\":" + file(pa + "/x") + "}]}\n" +
                     "],\n\"unreadable\":[],\n\"empty\":[],\n"
                     "\"summary\":{\"sets\":2,\"duplicates\":2,\"bytes\":8}}\n");

  // Now every set is one file: left out when asked.
  EXPECT_EQ(scan({"--omit-hardlinks"}, {a, b}), kExitDone) << err;
  EXPECT_EQ(out, "");
}

// A duplicate that is a hard link of its kept copy has nothing to free: it is skipped and told,
// whether or not its set holds a copy to act on.
TEST_F(ScanActionTest, AHardLinkOfTheKeptCopyIsSkippedAndTold) {
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  const std::string pa = a.string();
  const std::string pb = b.string();
  struct Case {
    const char* name;
    bool copy;  // b/copy besides a/keep and its link b/link
    std::string err;
  };
  const Case cases[] = {
      {"only the link", false,
       "skipped '" + pb + "/link': already a hard link of the kept copy\n" +
           "twinnow-scan: deleted 0 files, 0 bytes freed; skipped 1 hard link of the kept copy\n"},
      {"the link and a copy", true,
       "deleted '" + pb + "/copy'\nskipped '" + pb +
           "/link': already a hard link of the kept copy\n" +
           "twinnow-scan: deleted 1 file, 5 bytes freed; skipped 1 hard link of the kept copy\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(a);
    fs::remove_all(b);
    writeAt(a / "keep", "same\n");
    fs::create_directories(b);
    fs::create_hard_link(a / "keep", b / "link");
    if (c.copy) writeAt(b / "copy", "same\n");
    EXPECT_EQ(scan({"--act=delete"}, {a, b}), kExitDone) << err;
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(fs::exists(b / "link"));
    EXPECT_FALSE(fs::exists(b / "copy"));
  }
}

// Root's private copy and another user's open duplicate: one inode would let that user rewrite
// root's file, so the duplicate stays, and the dry run says so first.
TEST_F(ScanActionTest, ALinkKeepsADuplicateOfAnotherOwnerAndSaysWhy) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to give the duplicate another owner";
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  writeAt(a / "keep", "same");
  writeAt(b / "dup", "same");
  ASSERT_EQ(::chmod((a / "keep").c_str(), 0600), 0);
  ASSERT_EQ(::chown((b / "dup").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod((b / "dup").c_str(), 0666), 0);
  // A symbolic link would give the duplicate's name the kept copy's permissions just the same.
  for (const char* act : {"--act=hardlink", "--act=symlink"}) {
    for (const char* dryRun : {"--dry-run", ""}) {
      SCOPED_TRACE(std::string(act) + " " + dryRun);
      std::vector<std::string> args = {act};
      if (*dryRun != '\0') args.push_back(dryRun);
      EXPECT_EQ(scan(args, {a, b}), kExitFailed) << err;
      EXPECT_TRUE(err.starts_with("kept '" + (b / "dup").string() +
                                  "': its owner or permissions differ from those of the copy to "
                                  "keep\n"))
          << err;
      EXPECT_NE(inode(b / "dup"), inode(a / "keep"));
      EXPECT_FALSE(fs::is_symlink(b / "dup"));
      EXPECT_EQ(content(b / "dup"), "same");
    }
  }
}

}  // namespace
}  // namespace twinnow

#endif  // __linux__
