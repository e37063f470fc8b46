// Wipes on the system's own file system while the tree changes under them at each step of a
// wipe: whatever happens, every content that was there before is still there after, and
// nothing but the listed file is deleted.

#ifdef __linux__

#include "files/wipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/race_tree.h"
#include "support/temp_dir.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;

// Every case lambda below takes this type, which gives it the fixture's `platform` hooks and
// `dir`.
class WipeRaceTest : public RaceTreeTest {};

TEST_F(WipeRaceTest, NoStepOfAWipeLosesContentWhateverChangesThere) {
  struct Case {
    const char* name;
    // Runs after reset() and before wipe(). Mostly it only installs a callback that fires inside
    // the wipe, but two cases also write an extra file straight away. Null leaves the tree and the
    // hooks alone.
    std::function<void(WipeRaceTest&)> arrange;  // sets the platform's steps
    WipeOutcome outcome;
    // What the tree holds afterwards, by relative path; the duplicate's own copy may end
    // elsewhere (`leftAt`) where a case says so.
    std::map<std::string, std::string> after;
    // True where the duplicate cannot get its name back because another file took it. The loop
    // then checks the content at `leftAt` and drops that path before comparing the maps.
    bool leftAside = false;
  };
  const std::string c = copyContent('c');
  const std::string u = "unrelated";
  const Case cases[] = {
      {"nothing changes", nullptr, WipeOutcome::kDeleted, {{"a/p", c}}},
      {"kept copy deleted during the comparison",
       [](WipeRaceTest& t) {
         t.platform->duringCompare = [&t] { fs::remove(t.dir.path() / "a/p"); };
       },
       WipeOutcome::kCopyGone,
       {{"b/q", c}}},
      {"kept copy replaced by a link to the duplicate during the comparison",
       [](WipeRaceTest& t) {
         // Through the link, a/p still opens and still reads as `c`, so equal content alone would
         // not show that b/q has become the last copy. The link itself is not expected in the
         // tree's map.
         t.platform->duringCompare = [&t] {
           fs::remove(t.dir.path() / "a/p");
           fs::create_symlink(t.dir.path() / "b/q", t.dir.path() / "a/p");
         };
       },
       WipeOutcome::kCopyGone,
       {{"b/q", c}}},
      {"kept copy edited during the comparison",
       [](WipeRaceTest& t) {
         // After this edit b/q is the only file still holding `c`, so the wipe has to keep it.
         t.platform->duringCompare = [&t] { t.dir.writeFile("a/p", copyContent('e')); };
       },
       WipeOutcome::kCopyChanged,
       {{"a/p", copyContent('e')}, {"b/q", c}}},
      {"duplicate replaced by an unrelated file right before the hold",
       [&u](WipeRaceTest& t) {
         // The path b/q now names a different file from the one listed. Both must survive where
         // the callback put them: the old content at b/moved, the unrelated one at b/q.
         t.platform->beforeHold = [&t, &u] {
           fs::rename(t.dir.path() / "b/q", t.dir.path() / "b/moved");
           t.dir.writeFile("b/q", u);
         };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/moved", c}, {"b/q", u}}},
      {"duplicate exchanged with an unrelated file right before the hold",
       [&u](WipeRaceTest& t) {
         t.dir.writeFile("b/x", u);
         // Both names exist before and after, so only the identity or content of what b/q names
         // can reveal the change.
         t.platform->beforeHold = [&t] { exchange(t.dir.path() / "b/q", t.dir.path() / "b/x"); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", u}, {"b/x", c}}},
      {"duplicate's folder exchanged with a sibling right before the hold",
       [&u](WipeRaceTest& t) {
         t.dir.writeFile("s/q", u);
         // The path text b/q stays the same while its parent changes: b/q held `c` and s/q held
         // `u`, and afterwards b/q leads to `u` and s/q to `c`.
         t.platform->beforeHold = [&t] { exchange(t.dir.path() / "b", t.dir.path() / "s"); };
       },
       WipeOutcome::kChanged,
       {{"a/p", c}, {"b/q", u}, {"s/q", c}}},
      {"a new file takes the duplicate's name once it is held",
       [&u](WipeRaceTest& t) { t.platform->afterHold = [&t, &u] { t.dir.writeFile("b/q", u); }; },
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", u}}},
      {"a new file takes the duplicate's name right before the delete",
       [&u](WipeRaceTest& t) {
         // By now the duplicate is held away from b/q, so the delete must hit the held file.
         // Deleting by the listed name would destroy the newcomer.
         t.platform->beforeRemove = [&t, &u] { t.dir.writeFile("b/q", u); };
       },
       WipeOutcome::kDeleted,
       {{"a/p", c}, {"b/q", u}}},
      {"a new file takes the duplicate's name and a check fails: it is left aside",
       [&u](WipeRaceTest& t) {
         // Two changes combine: the edit of a/p forbids the delete, and the newcomer at b/q blocks
         // the way back. Putting the duplicate back would overwrite `u`, so it stays at `leftAt`.
         t.platform->afterHold = [&t, &u] { t.dir.writeFile("b/q", u); };
         t.platform->duringCompare = [&t] { t.dir.writeFile("a/p", copyContent('e')); };
       },
       WipeOutcome::kCopyChanged,
       {{"a/p", copyContent('e')}, {"b/q", u}},
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Earlier cases moved files and set hooks, so each one starts afresh, and before arrange(),
    // which writes into the tree.
    reset();
    if (test.arrange) test.arrange(*this);
    const WipeResult result = wipe();
    EXPECT_EQ(result.outcome, test.outcome);
    std::map<std::string, std::string> after = tree();
    if (test.leftAside) {
      // An assertion that ends the test, since the lines below need a real path.
      ASSERT_FALSE(result.leftAt.empty());
      EXPECT_EQ(fileContent(fs::path(utf16ToUtf8(result.leftAt))), c);
      after.erase(fs::relative(fs::path(utf16ToUtf8(result.leftAt)), dir.path()).string());
    } else {
      EXPECT_TRUE(result.leftAt.empty());
      EXPECT_TRUE(noHoldLeft("b"));
    }
    // Comparing whole maps catches a lost file, an extra one and changed content alike.
    EXPECT_EQ(after, test.after);
  }
}

TEST_F(WipeRaceTest, AKeptCopyThatIsTheDuplicateSeenThroughAnotherMountIsNotWiped) {
  // m is a second view of b, as a bind through FUSE or an overlay gives one: its files report
  // another device number. The kept copy m/q is b/q itself.
  fs::create_directory_symlink(dir.path() / "b", dir.path() / "m");
  // With differing device numbers, device and inode cannot show that both paths are one file. The
  // answer must be kSameFile with either setting, so it may not depend on equal change times.
  for (const bool sameChangeTime : {true, false}) {
    SCOPED_TRACE(sameChangeTime ? "same change time" : "another change time");
    platform->otherDevice = path("m/");
    platform->sameChangeTime = sameChangeTime;
    const ListedFile kept = listed("m/q");
    const WipeResult result = wipeDuplicate(*files, listed("b/q"), kept, nullptr);
    EXPECT_EQ(result.outcome, WipeOutcome::kSameFile);
    EXPECT_EQ(fileContent(dir.path() / "b/q"), copyContent('c'));
    EXPECT_TRUE(noHoldLeft("b"));
  }
}

TEST_F(WipeRaceTest, ExchangeLoopsDuringWipesLoseNothing) {
  // Another program exchanging the duplicate with an unrelated file, or its folder with a
  // sibling, as fast as it can while the wipe runs.
  for (const bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders exchanged" : "files exchanged");
    // Where an exchange lands within the wipe is left to timing, so many rounds are tried.
    for (int round = 0; round < 30; ++round) {
      const WipeResult result = wipeWhileExchanging(folders, &wipeDuplicate);
      // Only the duplicate may go.
      std::multiset<std::string> left = contents(tree());
      // Contents are counted rather than paths, because the last exchange decides which name holds
      // what.
      for (const std::string& content : {std::string("unrelated"), std::string("sibling")}) {
        EXPECT_EQ(left.count(content), 1u) << "round " << round;
      }
      // Two copies exist at the start, a/p and b/q. A round may end either way, but one copy may
      // be missing only if the wipe reports a delete.
      EXPECT_EQ(left.count(copyContent('c')), result.deleted() ? 1u : 2u) << "round " << round;
    }
  }
}

mode_t modeOf(const fs::path& path) {
  // Zeroed so that a failed stat yields mode 0, which cannot pass for the expected 0444.
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(WipeRaceTest, ARefusedDeleteKeepsTheFileAsItWasAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<bool(WipeRaceTest&)> refuse;  // false: cannot be made here
    // Must lift the refusal completely, or the next reset() could not rebuild the tree.
    std::function<void(WipeRaceTest&)> undo;
    const char16_t* reason;
  };
  const Case cases[] = {
      {"immutable file",
       [](WipeRaceTest& t) { return setInodeFlag(t.dir.path() / "b/q", FS_IMMUTABLE_FL, true); },
       [](WipeRaceTest& t) { setInodeFlag(t.dir.path() / "b/q", FS_IMMUTABLE_FL, false); },
       u"Operation not permitted"},
      {"append-only folder",
       [](WipeRaceTest& t) { return setInodeFlag(t.dir.path() / "b", FS_APPEND_FL, true); },
       [](WipeRaceTest& t) { setInodeFlag(t.dir.path() / "b", FS_APPEND_FL, false); },
       u"Operation not permitted"},
      {"read-only mount",
       [](WipeRaceTest& t) {
         const fs::path b = t.dir.path() / "b";
         // Binding b onto itself makes it a mount of its own, so it can turn read-only without
         // affecting the rest of the tree. Linux ignores MS_RDONLY on the first bind, hence the
         // second call with MS_REMOUNT.
         if (::mount(b.c_str(), b.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
         if (::mount(nullptr, b.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
           ::umount2(b.c_str(), MNT_DETACH);
           return false;
         }
         return true;
       },
       [](WipeRaceTest& t) { ::umount2((t.dir.path() / "b").c_str(), MNT_DETACH); },
       u"Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    ::chmod((dir.path() / "b/q").c_str(), 0444);
    // Setting inode flags and mounting need privileges, and the flags need file system support, so
    // a case that cannot be set up is skipped.
    if (!c.refuse(*this)) {
      std::printf("skipped \"%s\": this user or file system cannot make one\n", c.name);
      continue;
    }
    const WipeResult result = wipe();
    // The tree is read while the refusal is still in force, then undo() runs before the checks.
    const std::map<std::string, std::string> after = tree();
    const bool holdLeft = !noHoldLeft("b");
    c.undo(*this);
    EXPECT_EQ(result.outcome, WipeOutcome::kNotDeleted);
    EXPECT_EQ(systemPlatform().describe(result.error), c.reason);
    EXPECT_EQ(after.count("b/q"), 1u);
    EXPECT_FALSE(holdLeft);
    EXPECT_EQ(modeOf(dir.path() / "b/q"), 0444u);  // no permission was changed on the way
  }
}

TEST_F(WipeRaceTest, AFolderThatRefusesTheUserKeepsTheFile) {
  // A read-only folder, and a sticky one whose file belongs to someone else.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir.path() / "a").c_str(), 0755);
  // 0555 denies writing to the folder, so no entry can be renamed or removed. 01777 lets everyone
  // create entries, but only the owner of the file or folder, or root, may rename or remove them.
  for (const mode_t mode : {mode_t{0555}, mode_t{01777}}) {
    SCOPED_TRACE(mode == 0555 ? "read-only folder" : "sticky folder");
    ::chmod((dir.path() / "b").c_str(), mode);
    const ListedFile doomed = listed("b/q");
    const ListedFile kept = listed("a/p");
    // asNobody() hands back an int, so the outcome is cast here and compared as an int below.
    const int outcome = asNobody([&] {
      // Built on the system platform, not the fixture's, so the refusal comes from the kernel's
      // own permission checks.
      FileSystem plain(systemPlatform());
      plain.detectPlatform();
      return static_cast<int>(wipeDuplicate(plain, doomed, kept, nullptr).outcome);
    });
    EXPECT_EQ(outcome, static_cast<int>(WipeOutcome::kNotDeleted));
    EXPECT_EQ(fileContent(dir.path() / "b/q"), copyContent('c'));
    EXPECT_TRUE(noHoldLeft("b"));
  }
  ::chmod((dir.path() / "b").c_str(), 0755);
}

}  // namespace
}  // namespace twinnow::testing

#endif  // __linux__
