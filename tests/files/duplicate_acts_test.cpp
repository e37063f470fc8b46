// A duplicate replaced by a hard or symbolic link to the copy that stays, or made to share its
// blocks, on the system's own file systems while the tree changes at each step: every content
// that was there before is still there after, nothing but the verified duplicate is replaced,
// and a duplicate replaced leads to the kept copy's very file (links) or its blocks (clone).

#ifdef __linux__

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "files/wipe.h"
#include "support/image_mount.h"
#include "support/race_tree.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

enum class Act { kLink, kClone, kSymlink };
constexpr Act kActs[] = {Act::kLink, Act::kClone, Act::kSymlink};

const char* nameOf(Act act) {
  return act == Act::kLink ? "link" : act == Act::kClone ? "clone" : "symlink";
}

WipeResult actOn(Act act, FileSystem& files, const ListedFile& doomed, const ListedFile& stays) {
  switch (act) {
    case Act::kLink:
      return linkDuplicate(files, doomed, stays, nullptr);
    case Act::kClone:
      return cloneDuplicate(files, doomed, stays, nullptr);
    case Act::kSymlink:
      break;
  }
  return symlinkDuplicate(files, doomed, stays, false, nullptr);
}

struct stat statOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// What a name leads to, links followed.
struct stat targetOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

std::string linkText(const fs::path& path) {
  std::error_code error;
  return fs::read_symlink(path, error).string();
}

class DuplicateActTest : public RaceTreeTest {
 public:
  WipeResult act(Act which) { return actOn(which, *files, listed("b/q"), listed("a/p")); }
  fs::path at(const std::string& relative) const { return dir.path() / relative; }

  // After a replaced duplicate: its name leads to the kept copy itself (link), or to a file of
  // its own that shares the kept copy's first extent and kept its time (clone).
  void expectReplaced(Act which, const struct stat& duplicateBefore) {
    const struct stat kept = statOf(at("a/p"));
    const struct stat now = statOf(at("b/q"));
    if (which == Act::kSymlink) {
      EXPECT_TRUE(S_ISLNK(now.st_mode));
      EXPECT_EQ(linkText(at("b/q")), "../a/p");
      EXPECT_EQ(targetOf(at("b/q")).st_ino, kept.st_ino);
      EXPECT_EQ(kept.st_nlink, 1u);
      return;
    }
    if (which == Act::kLink) {
      EXPECT_EQ(now.st_ino, kept.st_ino);
      EXPECT_EQ(kept.st_nlink, 2u);
      return;
    }
    EXPECT_EQ(now.st_ino, duplicateBefore.st_ino);
    EXPECT_EQ(now.st_mtim.tv_sec, duplicateBefore.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, duplicateBefore.st_mtim.tv_nsec);
    const std::uint64_t extent = firstExtent(at("a/p"));
    if (extent != 0) {
      EXPECT_EQ(firstExtent(at("b/q")), extent);
    }
  }
};

// The held duplicate, wherever its hold folder is; empty when none.
fs::path heldDuplicate(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".twinnow-wipe-")) return entry.path() / "q";
  }
  return {};
}

TEST_F(DuplicateActTest, NoStepOfALinkOrCloneLosesContentWhateverChangesThere) {
  struct Case {
    const char* name;
    std::function<void(DuplicateActTest&)> arrange;  // sets the platform's steps
    // Per act; nullopt where the case is not one for that act. A clone's kDeleted becomes
    // kNotSupported on a file system that cannot share blocks.
    std::optional<WipeOutcome> link;
    std::optional<WipeOutcome> clone;
    std::map<std::string, std::string> after;
    bool leftAside = false;                 // the duplicate's own file is left where it was held
    bool onlyWhereBlocksAreShared = false;  // the kernel's own comparison is what it shows
  };
  const std::string c = copyContent('c');
  const std::string e = copyContent('e');
  const std::string u = "unrelated";
  std::string rewritten = c;
  rewritten[rewritten.size() / 2] = 'r';
  const Case cases[] = {
      {"nothing changes",
       nullptr,
       WipeOutcome::kDeleted,
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", c}}},
      {"kept copy deleted during the comparison",
       [](DuplicateActTest& t) { t.platform->duringCompare = [&t] { fs::remove(t.at("a/p")); }; },
       WipeOutcome::kCopyGone,
       WipeOutcome::kCopyGone,
       {{"b/q", c}}},
      {"kept copy edited during the comparison",
       [&e](DuplicateActTest& t) {
         t.platform->duringCompare = [&t, &e] { t.dir.writeFile("a/p", e); };
       },
       WipeOutcome::kCopyChanged,
       WipeOutcome::kCopyChanged,
       {{"a/p", e}, {"b/q", c}}},
      {"duplicate replaced by an unrelated file right before the hold",
       [&u](DuplicateActTest& t) {
         t.platform->beforeHold = [&t, &u] {
           fs::rename(t.at("b/q"), t.at("b/moved"));
           t.dir.writeFile("b/q", u);
         };
       },
       WipeOutcome::kChanged,
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/moved", c}, {"b/q", u}}},
      {"a new file takes the duplicate's name once it is held",
       [&u](DuplicateActTest& t) {
         t.platform->afterHold = [&t, &u] { t.dir.writeFile("b/q", u); };
       },
       WipeOutcome::kNotDeleted,
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", u}},
       true},
      {"a new file takes the duplicate's name right before the act",
       [&u](DuplicateActTest& t) {
         t.platform->beforeRemove = [&t, &u] { t.dir.writeFile("b/q", u); };
       },
       WipeOutcome::kNotDeleted,
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", u}},
       true},
      {"kept copy exchanged with an unrelated file right before the act",
       [&u](DuplicateActTest& t) {
         t.dir.writeFile("a/x", u);
         t.platform->beforeRemove = [&t] { exchange(t.at("a/p"), t.at("a/x")); };
       },
       WipeOutcome::kCopyChanged,
       WipeOutcome::kCopyChanged,
       {{"a/p", u}, {"a/x", c}, {"b/q", c}}},
      {"kept copy edited right before the act",
       [&e](DuplicateActTest& t) {
         t.platform->beforeRemove = [&t, &e] { t.dir.writeFile("a/p", e); };
       },
       WipeOutcome::kCopyChanged,
       WipeOutcome::kCopyChanged,
       {{"a/p", e}, {"b/q", c}}},
      // A link deletes the held file as a wipe does, trusting its size and time; a clone that
      // the kernel deduplicates compares the bytes once more.
      {"held duplicate rewritten with its time put back right before the act",
       [&rewritten](DuplicateActTest& t) {
         t.platform->beforeRemove = [&t, &rewritten] {
           const fs::path held = heldDuplicate(t.at("b"));
           const struct stat before = statOf(held);
           const int fd = ::open(held.c_str(), O_WRONLY | O_CLOEXEC);
           ASSERT_GE(fd, 0);
           const off_t middle = static_cast<off_t>(rewritten.size() / 2);
           ASSERT_EQ(::pwrite(fd, "r", 1, middle), 1);
           const struct timespec times[2] = {before.st_atim, before.st_mtim};
           ::futimens(fd, times);
           ::close(fd);
         };
       },
       std::nullopt,
       WipeOutcome::kCopyChanged,
       {{"a/p", c}, {"b/q", rewritten}},
       false,
       true},
  };

  const auto runAll = [&](const char* where, bool shares) {
    for (const Act which : kActs) {
      for (const Case& test : cases) {
        // A symbolic link is made and checked as a hard link is.
        std::optional<WipeOutcome> want = which == Act::kClone ? test.clone : test.link;
        if (!want) continue;
        if (test.onlyWhereBlocksAreShared && !shares) continue;
        if (which == Act::kClone && !shares && *want == WipeOutcome::kDeleted) {
          want = WipeOutcome::kNotSupported;
        }
        SCOPED_TRACE(std::string(where) + ", " + nameOf(which) + ": " + test.name);
        reset();
        if (test.arrange) test.arrange(*this);
        const struct stat duplicateBefore = statOf(at("b/q"));
        const WipeResult result = act(which);
        EXPECT_EQ(result.outcome, *want);
        std::map<std::string, std::string> after = tree();
        if (which == Act::kSymlink && S_ISLNK(statOf(at("b/q")).st_mode)) {
          after["b/q"] = fileContent(at("b/q"));
        }
        if (test.leftAside) {
          ASSERT_FALSE(result.leftAt.empty());
          const fs::path left(utf16ToUtf8(result.leftAt));
          EXPECT_EQ(fileContent(left), c);
          after.erase(fs::relative(left, dir.path()).string());
        } else {
          EXPECT_TRUE(result.leftAt.empty());
          EXPECT_TRUE(noHoldLeft("b"));
        }
        EXPECT_EQ(after, test.after);
        if (result.deleted() && !test.leftAside) {
          expectReplaced(which, duplicateBefore);
        } else if (!test.leftAside && test.after.count("b/q") != 0) {
          EXPECT_NE(targetOf(at("b/q")).st_ino, statOf(at("a/p")).st_ino);
        }
      }
    }
  };

  runAll("this file system", sharesBlocks(dir.path()));
  SharingMount mount(dir.path());
  if (!mount.mounted()) {
    std::printf(
        "skipped the rounds on a file system that shares blocks: no btrfs or XFS image "
        "could be made and mounted here (needs mkfs.btrfs or mkfs.xfs, loop devices and "
        "root)\n");
    return;
  }
  ASSERT_TRUE(sharesBlocks(dir.path()));
  runAll("a file system that shares blocks", true);
}

TEST_F(DuplicateActTest, WhatTheChecksRefuseIsLeftAsItWas) {
  struct Case {
    const char* name;
    // Changes the tree; false: cannot be made here.
    std::function<bool(DuplicateActTest&)> arrange;
    const char* kept;  // the copy that stays
    bool listedAfter;  // the run saw the tree as arranged, else as it was before
    WipeOutcome outcome;
    // Only the act finds it: a clone where blocks cannot be shared finds that first.
    bool foundByTheAct = false;
    // A symbolic link leads anywhere: made where this is kDeleted, else refused as above.
    WipeOutcome symlink = WipeOutcome::kNotDeleted;
  };
  const Case cases[] = {
      {"already hard links of one file",
       [](DuplicateActTest& t) {
         fs::remove(t.at("b/q"));
         fs::create_hard_link(t.at("a/p"), t.at("b/q"));
         return true;
       },
       "a/p", true, WipeOutcome::kSameFile, false, WipeOutcome::kSameFile},
      {"duplicate rewritten since the run",
       [](DuplicateActTest& t) {
         t.dir.writeFile("b/q", copyContent('d'));
         return true;
       },
       "a/p", false, WipeOutcome::kChanged, false, WipeOutcome::kChanged},
      {"kept copy gone", [](DuplicateActTest& t) { return fs::remove(t.at("a/p")); }, "a/p", false,
       WipeOutcome::kCopyGone, false, WipeOutcome::kCopyGone},
      // A memory file system: another device number, seen at the first look.
      {"kept copy on another file system",
       [](DuplicateActTest& t) {
         fs::create_directory(t.at("t"));
         if (::mount("none", t.at("t").c_str(), "tmpfs", 0, nullptr) != 0) return false;
         t.dir.writeFile("t/p", copyContent('c'));
         return true;
       },
       "t/p", true, WipeOutcome::kOtherFileSystem, false, WipeOutcome::kDeleted},
      // A second mount of the kept copy's own file system: one device number, yet no link or
      // clone crosses mounts, which only the act itself finds.
      {"kept copy reached through another mount of its file system",
       [](DuplicateActTest& t) {
         fs::create_directory(t.at("t"));
         return ::mount(t.at("a").c_str(), t.at("t").c_str(), nullptr, MS_BIND, nullptr) == 0;
       },
       "t/p", true, WipeOutcome::kOtherFileSystem, true, WipeOutcome::kDeleted},
  };
  const bool shares = sharesBlocks(dir.path());
  for (const Act which : kActs) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(nameOf(which)) + ": " + test.name);
      reset();
      ListedFile doomed = listed("b/q");
      ListedFile kept = listed("a/p");
      if (!test.arrange(*this)) {
        std::printf("skipped \"%s\": this user or system cannot make one\n", test.name);
        continue;
      }
      if (test.listedAfter) {
        doomed = listed("b/q");
        kept = listed(test.kept);
      }
      const struct stat duplicateBefore = statOf(at("b/q"));
      const WipeResult result = actOn(which, *files, doomed, kept);
      const struct stat duplicateAfter = statOf(at("b/q"));
      const struct stat leadsTo = targetOf(at("b/q"));
      const std::string content = fileContent(at("b/q"));
      const bool holdLeft = !noHoldLeft("b");
      const struct stat keptNow = statOf(at(test.kept));
      if (fs::exists(at("t"))) ::umount2(at("t").c_str(), MNT_DETACH);
      const bool notShared = which == Act::kClone && test.foundByTheAct && !shares;
      EXPECT_TRUE(result.leftAt.empty());
      EXPECT_FALSE(holdLeft);
      if (which == Act::kSymlink) {
        EXPECT_EQ(result.outcome, test.symlink);
        if (result.deleted()) {
          EXPECT_TRUE(S_ISLNK(duplicateAfter.st_mode));
          EXPECT_EQ(leadsTo.st_ino, keptNow.st_ino);
          EXPECT_EQ(leadsTo.st_dev, keptNow.st_dev);
          continue;
        }
      } else {
        EXPECT_EQ(result.outcome, notShared ? WipeOutcome::kNotSupported : test.outcome);
      }
      EXPECT_EQ(duplicateAfter.st_ino, duplicateBefore.st_ino);
      EXPECT_EQ(duplicateAfter.st_nlink, duplicateBefore.st_nlink);
      EXPECT_EQ(content.size(), copyContent('c').size());
    }
  }
}

// One file keeps one owner, group and set of permission bits: a link between two that differ
// would let someone read or rewrite what was not theirs, so the duplicate stays as it was. A
// clone leaves each file its own inode, and so its owner. The dry run says what the link would.
TEST_F(DuplicateActTest, AHardLinkNeverJoinsTwoOwnersOrPermissions) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to give the files other owners";
  struct Case {
    const char* name;
    std::function<void(DuplicateActTest&)> arrange;  // on the tree as the run lists it
    // Past the first look: once the duplicate is held, or (`late`) after every check of the
    // act's, right before the link.
    std::function<void(DuplicateActTest&)> change;
    WipeOutcome outcome;  // of the link and of its dry run
    bool late = false;
  };
  const auto own = [](const fs::path& path, uid_t user, gid_t group, mode_t mode) {
    ASSERT_EQ(::chown(path.c_str(), user, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  };
  // The kept copy's owner, group and mode, then the duplicate's.
  const auto keptAs = [own](uid_t user, gid_t group, mode_t mode, uid_t dupUser, gid_t dupGroup,
                            mode_t dupMode) {
    return [=](DuplicateActTest& t) {
      own(t.at("a/p"), user, group, mode);
      own(t.at("b/q"), dupUser, dupGroup, dupMode);
    };
  };
  const auto both = [keptAs](uid_t user, gid_t group, mode_t mode) {
    return keptAs(user, group, mode, user, group, mode);
  };
  const Case cases[] = {
      {"one owner, group and mode", both(65534, 65534, 0640), nullptr, WipeOutcome::kDeleted},
      {"root's private copy, another's open duplicate", keptAs(0, 0, 0600, 65534, 0, 0666), nullptr,
       WipeOutcome::kOwnerDiffers},
      {"another's open copy, root's private duplicate", keptAs(65534, 0, 0666, 0, 0, 0600), nullptr,
       WipeOutcome::kOwnerDiffers},
      {"another owner alone", keptAs(0, 0, 0644, 65534, 0, 0644), nullptr,
       WipeOutcome::kOwnerDiffers},
      {"another group alone", keptAs(0, 0, 0644, 0, 65534, 0644), nullptr,
       WipeOutcome::kOwnerDiffers},
      {"other permission bits alone", keptAs(0, 0, 0644, 0, 0, 0600), nullptr,
       WipeOutcome::kOwnerDiffers},
      {"a set-group-ID bit alone", keptAs(0, 0, 02755, 0, 0, 0755), nullptr,
       WipeOutcome::kOwnerDiffers},
      // What counts is what the act verified, not what the run or the first look saw.
      {"the held duplicate given away once held", both(0, 0, 0644),
       [own](DuplicateActTest& t) { own(heldDuplicate(t.at("b")), 65534, 0, 0644); },
       WipeOutcome::kOwnerDiffers},
      {"the kept copy opened to all once the duplicate is held", both(0, 0, 0600),
       [own](DuplicateActTest& t) { own(t.at("a/p"), 0, 0, 0666); }, WipeOutcome::kOwnerDiffers},
      {"the kept copy opened to all right before the link", both(0, 0, 0600),
       [own](DuplicateActTest& t) { own(t.at("a/p"), 0, 0, 0666); }, WipeOutcome::kCopyChanged,
       true},
  };
  // A symbolic link gives the duplicate's name the kept copy's content and permissions just as
  // well.
  for (const Act which : {Act::kLink, Act::kSymlink}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(nameOf(which)) + ": " + test.name);
      reset();
      test.arrange(*this);
      const ListedFile doomed = listed("b/q");
      const ListedFile kept = listed("a/p");
      if (!test.change) {
        EXPECT_EQ(previewDuplicate(*files, doomed, kept, which == Act::kLink, true).outcome,
                  test.outcome);
      } else {
        (test.late ? platform->beforeRemove : platform->afterHold) = [&] { test.change(*this); };
      }
      const struct stat before = statOf(at("b/q"));
      const WipeResult result = actOn(which, *files, doomed, kept);
      EXPECT_EQ(result.outcome, test.outcome);
      EXPECT_TRUE(result.leftAt.empty());
      EXPECT_TRUE(noHoldLeft("b"));
      EXPECT_EQ(fileContent(at("b/q")), copyContent('c'));
      const struct stat after = statOf(at("b/q"));
      if (result.deleted()) {
        EXPECT_EQ(targetOf(at("b/q")).st_ino, statOf(at("a/p")).st_ino);
        continue;
      }
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, 1u);
    }
  }
  // A clone of another owner's copy: the duplicate keeps its inode, owner and mode.
  reset();
  keptAs(0, 0, 0600, 65534, 0, 0666)(*this);
  const WipeResult cloned = cloneDuplicate(*files, listed("b/q"), listed("a/p"), nullptr);
  EXPECT_NE(cloned.outcome, WipeOutcome::kOwnerDiffers);
  EXPECT_EQ(statOf(at("b/q")).st_uid, 65534u);
  EXPECT_EQ(statOf(at("b/q")).st_mode & 07777, 0666u);
}

TEST_F(DuplicateActTest, AFolderThatRefusesTheUserKeepsTheDuplicate) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(at("a").c_str(), 0755);
  ::chmod(at("b").c_str(), 0555);
  const ListedFile doomed = listed("b/q");
  const ListedFile kept = listed("a/p");
  for (const Act which : kActs) {
    SCOPED_TRACE(nameOf(which));
    const int outcome = asNobody([&] {
      FileSystem plain(systemPlatform());
      plain.detectPlatform();
      return static_cast<int>(actOn(which, plain, doomed, kept).outcome);
    });
    EXPECT_EQ(outcome, static_cast<int>(WipeOutcome::kNotDeleted));
    EXPECT_EQ(fileContent(at("b/q")), copyContent('c'));
    EXPECT_EQ(statOf(at("b/q")).st_nlink, 1u);
    EXPECT_TRUE(noHoldLeft("b"));
  }
  ::chmod(at("b").c_str(), 0755);
}

// The link names the kept copy from where the duplicate really lies, so that ".." climbs the
// folders it says even where the duplicate was listed through a linked folder; or, asked so,
// by its path as listed.
TEST_F(DuplicateActTest, ASymbolicLinkNamesTheKeptCopyFromWhereTheDuplicateReallyIs) {
  struct Case {
    const char* name;
    const char* doomed;  // as listed
    const char* kept;
    bool absolute;
    const char* text;  // "/" stands for the tree's own folder
  };
  const Case cases[] = {
      {"a sibling folder", "b/q", "a/p", false, "../a/p"},
      {"the same folder", "b/q", "b/p", false, "p"},
      {"a folder below", "b/q", "b/s/t/p", false, "s/t/p"},
      {"a folder above", "b/s/t/q", "b/p", false, "../../p"},
      {"listed through a linked folder", "x/y/q", "a/p", false, "../a/p"},
      {"the kept copy listed through a linked folder", "b/q", "x/y/p", false, "p"},
      {"absolute, as listed", "x/y/q", "a/p", true, "/a/p"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    reset();
    fs::remove(at("a/p"));
    fs::remove(at("b/q"));
    fs::create_directories(at("x"));
    fs::create_directory_symlink("../b", at("x/y"));
    dir.writeFile(fs::path(test.kept).lexically_normal().string(), copyContent('c'));
    dir.writeFile(test.doomed, copyContent('c'));
    const ListedFile kept = listed(test.kept);
    const WipeResult result =
        symlinkDuplicate(*files, listed(test.doomed), kept, test.absolute, nullptr);
    ASSERT_EQ(result.outcome, WipeOutcome::kDeleted);
    std::string want = test.text;
    if (want.starts_with('/')) want = dir.path().string() + want;
    EXPECT_EQ(linkText(at(test.doomed)), want);
    EXPECT_EQ(targetOf(at(test.doomed)).st_ino, targetOf(at(test.kept)).st_ino);
  }
}

}  // namespace
}  // namespace twinnow::testing

#endif  // __linux__
