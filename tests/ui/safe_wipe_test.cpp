// Wipes on real trees after a real run, with the files changed in between the way a user (or
// another program) changes them: nothing the wipe deletes may be the last copy of its content.

#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "support/image_mount.h"
#endif

#include <chrono>
#include <functional>
#include <map>

#include "model/outcome_texts.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/memory_window.h"
#include "ui/visible_controls.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// A tree of two folders, a (listed first: its copies are kept) and b, run through the window.
class SafeWipeTest : public ::testing::Test {
 public:
  // The window works on the real platform, because the tests change the tree through
  // std::filesystem between the run and the wipe.
  SafeWipeTest() : ui(systemPlatform()) {}
  void SetUp() override { ASSERT_TRUE(ui.window.formLoad()); }
  void TearDown() override {
#ifdef __linux__
    // Mounts are undone here, while the members still exist: a file system mounted below dir must
    // be gone before dir itself is destroyed. MNT_DETACH takes a target out of the tree at once,
    // even if something still holds it open.
    fullDisk.reset();
    for (const fs::path& target : mounts_) ::umount2(target.c_str(), MNT_DETACH);
#endif
  }

  // Each file gets a time stamp of whole seconds, which editKeepingTime can give back exactly
  // wherever std::filesystem sets times (MinGW's sets whole seconds only).
  void write(const Files& files) {
    for (const auto& [name, content] : files) {
      const fs::path file = dir.writeFile(name, content);
      // Flooring also makes a plain rewrite visible where the file system keeps fractions of a
      // second: a file stamped 12.0 and rewritten at 12.7 differs in its time although "same" and
      // "SAME" have the same size.
      fs::last_write_time(file,
                          std::chrono::floor<std::chrono::seconds>(fs::last_write_time(file)));
    }
  }
  void run(bool fast = false) {
    // The order matters: with a before b, the line from a gets the marker '>' and the one from b
    // becomes its duplicate.
    ui.setFolders({u16(dir.path() / "a"), u16(dir.path() / "b")});
    ui.checkBox("ckFastMd5").setValue(fast ? 1 : 0);
    ui.click("btRun");
  }
  // Every file below the tree with its content.
  Files files() const {
    Files out;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      if (entry.is_regular_file()) {
        // Keys are relative and use '/', so one expected map fits every platform. Folders get no
        // entry, so an empty one left behind does not show in a comparison.
        out[fs::relative(entry.path(), dir.path()).generic_string()] = fileContent(entry.path());
      }
    }
    return out;
  }
  // The markers and names of the lines, e.g. ">a/p", whatever the family's separator.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    // A line is a marker, the tree's path, a separator and the name. With the tree at "/t/x" cut
    // is 5, and substr(6) of ">/t/x/a/p" leaves "a/p". The characters are narrowed to char below,
    // so names in these tests have to be ASCII.
    const std::size_t cut = u16(dir.path()).size() + 1;
    const char16_t separator = ui.window.fs().rules().separator();
    for (const auto& line : ui.list("liOutput").lines()) {
      std::string text(1, static_cast<char>(line.text[0]));
      for (char16_t c : line.text.substr(1 + cut))
        text += c == separator ? '/' : static_cast<char>(c);
      out.push_back(text);
    }
    return out;
  }
  // Rewrites a file with other content of the same size and gives it back its time stamp, so
  // that only its bytes tell.
  void editKeepingTime(const std::string& name, const std::string& content) {
    const fs::path file = dir.path() / name;
    // Read before the write, which would replace it. The caller has to pass content of the old
    // size, as with "same" and "SAME"; otherwise the size would tell as well.
    const auto time = fs::last_write_time(file);
    dir.writeFile(name, content);
    fs::last_write_time(file, time);
  }
  // Makes the existing file target show source's file. False means the mount was refused or the
  // platform has none, and the test should skip; a successful mount is noted so that TearDown
  // undoes it.
  bool bindMount(const std::string& source, const std::string& target) {
#ifdef __linux__
    const fs::path to = dir.path() / target;
    if (::mount((dir.path() / source).c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return false;
    }
    mounts_.push_back(to);
    return true;
#else
    (void)source;
    (void)target;
    return false;
#endif
  }
  // The one message the wipe showed after its confirmation, empty when none.
  std::u16string message() const {
    // The confirmation is box 0, so a message exists from the second box on. This holds only if
    // boxes was empty before the click; a test that wipes repeatedly has to clear it first.
    return ui.services.boxes.size() < 2 ? u"" : ui.services.boxes.back().prompt;
  }

  // Declared first and so destroyed last, after the window and the disk image that use paths below
  // it.
  TempDir dir;
  MemoryWindow ui;
#ifdef __linux__
  std::unique_ptr<FullDisk> fullDisk;
#endif

 private:
  // Absolute targets of the successful bind mounts, which TearDown unmounts.
  std::vector<fs::path> mounts_;
};

// 1 << 20 is 1,048,576, so this is one MiB of the letter m, the building block for files too large
// to be read in one small piece.
const std::string kMiB(1 << 20, 'm');

TEST_F(SafeWipeTest, WipeDuplicatesDeletesOnlyWhatStillHasItsCopy) {
  struct Case {
    const char* name;
    Files before;
    // Runs between the run and the wipe, so the window's lines are already out of date when the
    // wipe starts. Null leaves the tree as it was listed.
    std::function<void(SafeWipeTest&)> change;
    Files after;
    std::vector<std::string> lines;
    std::u16string reason;  // empty: no message
  };
  const Case cases[] = {
      {"unchanged", {{"a/p", "same"}, {"b/q", "same"}}, nullptr, {{"a/p", "same"}}, {">a/p"}, u""},
      {"duplicate rewritten",
       {{"a/p", "same"}, {"b/q", "same"}},
       [](SafeWipeTest& t) { t.dir.writeFile("b/q", "SAME"); },
       {{"a/p", "same"}, {"b/q", "SAME"}},
       {">a/p", " b/q"},
       u"1: changed or gone since the run listed it"},
      {"duplicate rewritten, time stamp kept",
       {{"a/p", "same"}, {"b/q", "same"}},
       [](SafeWipeTest& t) { t.editKeepingTime("b/q", "SAME"); },
       {{"a/p", "same"}, {"b/q", "SAME"}},
       {">a/p", " b/q"},
       u"1: a full comparison found it differs from its copy to keep"},
      {"kept copy deleted",
       {{"a/p", "same"}, {"b/q", "same"}, {"b/r", "same"}},
       [](SafeWipeTest& t) { fs::remove(t.dir.path() / "a/p"); },
       {{"b/q", "same"}, {"b/r", "same"}},
       {">a/p", " b/q", " b/r"},
       u"2: its copy to keep is gone"},
      {"kept copy edited",
       {{"a/p", "same"}, {"b/q", "same"}},
       [](SafeWipeTest& t) { t.dir.writeFile("a/p", "SAME"); },
       {{"a/p", "SAME"}, {"b/q", "same"}},
       {">a/p", " b/q"},
       u"1: its copy to keep no longer has the same content"},
      {"hard link of the kept copy",
       {{"a/p", "same"}},
       [](SafeWipeTest&) {},
       {{"a/p", "same"}, {"b/q", "same"}},
       {">a/p", " b/q"},
       u"1: its copy to keep is the same file under another name (a link or a mount)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This removes the tree's root too; create_directories brings it back. Folder b is made
    // explicitly because the hard link case writes nothing into it, and a link needs an existing
    // parent.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    write(c.before);
    // A Files map can describe only separate files, so the link is made here, after a/p exists and
    // before the run that has to list it.
    if (std::string(c.name) == "hard link of the kept copy") {
      fs::create_hard_link(dir.path() / "a/p", dir.path() / "b/q");
    }
    run();
    // Guards the case itself: if the run had missed a file, the wipe would leave it alone for the
    // wrong reason and the checks below could still pass.
    ASSERT_EQ(lines().size(), files().size());  // every file a copy of the kept one
    if (c.change) c.change(*this);
    ui.services.boxes.clear();
    // One answer, for the confirmation. A message that follows has an OK style and gets the
    // fallback kIdOk.
    ui.services.boxAnswers = {kIdYes};
    ui.click("btWipeIdent");
    EXPECT_EQ(files(), c.after);
    EXPECT_EQ(lines(), c.lines);
    if (c.reason.empty()) {
      EXPECT_EQ(message(), u"");
    } else {
      // Only the reason is looked for, with its count in front; the full wording is checked in
      // KeptFilesAreCountedInOneMessage.
      EXPECT_NE(message().find(c.reason), std::u16string::npos) << utf16ToUtf8(message());
      EXPECT_EQ(ui.services.boxes.back().style, kMbOk | kMbIconWarning);
      EXPECT_EQ(ui.services.boxes.back().title, u"Twinnow");
    }
  }
}

TEST_F(SafeWipeTest, KeptFilesAreCountedInOneMessage) {
  fs::create_directories(dir.path() / "a");
  write({{"a/p", "same"}, {"b/q", "same"}, {"b/r", "same"}, {"a/s", "other"}, {"b/t", "other"}});
  run();
  // Two groups, three outcomes: b/q no longer matches what was listed, b/r still equals a/p and is
  // deleted, and b/t stays because a/s, its kept copy, is removed. That gives two kept files, each
  // with a reason of its own.
  dir.writeFile("b/q", "SAME");
  fs::remove(dir.path() / "a/s");
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeIdent");
  EXPECT_EQ(files(), (Files{{"a/p", "same"}, {"b/q", "SAME"}, {"b/t", "other"}}));
  ASSERT_EQ(ui.services.boxes.size(), 2u);
  EXPECT_EQ(message(),
            u"Kept 2 files that could not be wiped safely; their lines stay:"
            u"\r1: changed or gone since the run listed it\r1: its copy to keep is gone");
}

// Feeds KeptFiles directly, without a window. Two refusals with the same system text share one row
// with the count 2, and another text gets its own row. The rows do not follow the order of the
// calls: the changed copy is added after the refusals but comes first.
TEST(KeptFilesTest, RefusalsAreCountedByTheSystemsReasonAndFilesLeftAsideAreNamed) {
  KeptFiles kept;
  const WipeResult refused{WipeOutcome::kNotDeleted, Status::failure(kErrorAccessDenied), {}};
  kept.add(refused, u"Operation not permitted");
  kept.add(refused, u"Operation not permitted");
  kept.add(refused, u"Read-only file system");
  // The path is where the file now lies, and it is reported besides the count. Its line feed has
  // to come out as U+240A, or the name would break the message into a false row.
  kept.add({WipeOutcome::kCopyChanged, {}, u"/t/b/.twinnow-wipe-1/q\nr"});
  // A stopped wipe is no refusal, so the total stays at 2 + 1 + 1 = 4.
  kept.add({WipeOutcome::kStopped, {}, {}});
  EXPECT_EQ(kept.message(withVisibleControls),
            u"Kept 4 files that could not be wiped safely; their lines stay:"
            u"\r1: its copy to keep changed while they were compared"
            u"\r2: could not be deleted: Operation not permitted"
            u"\r1: could not be deleted: Read-only file system"
            u"\r\rThis file could not be put back under its name, which another file took "
            u"meanwhile; it is now at:\r/t/b/.twinnow-wipe-1/q\u240Ar");
}

#ifdef __linux__
TEST_F(SafeWipeTest, ADeleteTheSystemRefusesKeepsItsLineAndSaysWhy) {
  write({{"a/p", "same"}, {"b/q", "same"}});
  run();
  const fs::path q = dir.path() / "b/q";
  // The descriptor stays open across the wipe, because the same one is needed to take the flag off
  // again.
  const int fd = ::open(q.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  // The comma expression adds the flag only after the old flags were read, then writes them back.
  // So any failure, from the open to the last ioctl, ends in the skip below.
  const bool immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "this user or file system cannot make a file immutable";
  }
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeIdent");
  // Taken off before the checks: an immutable file cannot be unlinked even by root, so the tree
  // could not be cleaned up with the flag still set.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(files(), (Files{{"a/p", "same"}, {"b/q", "same"}}));
  EXPECT_EQ(lines(), (std::vector<std::string>{">a/p", " b/q"}));
  EXPECT_EQ(message(),
            u"Kept 1 file that could not be wiped safely; its line stays:\r1: could not be "
            u"deleted: Operation not permitted");
}

TEST_F(SafeWipeTest, WipeDuplicatesDeletesEveryDuplicateOnAFullDisk) {
  // The duplicates lie on a file system of their own, filled up before the wipe.
  for (const FullDisk::Exhaust what : {FullDisk::Exhaust::kBlocks, FullDisk::Exhaust::kInodes}) {
    SCOPED_TRACE(what == FullDisk::Exhaust::kBlocks ? "no free block" : "no free inode");
    // The disk of the round before has to go first, since remove_all cannot remove a folder that
    // is still a mount point.
    fullDisk.reset();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path() / "b");
    fullDisk = std::make_unique<FullDisk>(dir.path() / "b");
    if (!fullDisk->failure().empty()) GTEST_SKIP() << fullDisk->failure();
    Files kept;
    // Five pairs with sizes from 20000 to 24000 bytes and a letter each, so no pair can be
    // mistaken for another. The kept copies lie outside the small disk, the duplicates on it.
    for (int i = 0; i < 5; ++i) {
      const std::string content(20000 + 1000 * i, static_cast<char>('a' + i));
      kept["a/k" + std::to_string(i)] = content;
      write({{"a/k" + std::to_string(i), content}, {"b/t/d" + std::to_string(i), content}});
    }
    // Filled after the duplicates are written, which would not fit otherwise. The filler lies
    // beside b/t, not in it, so the run below does not list it.
    ASSERT_TRUE(fullDisk->fill(what, dir.path() / "b/fill"));
    const std::uint64_t freeBefore = FullDisk::freeBytes(dir.path() / "b");
    ui.setFolders({u16(dir.path() / "a"), u16(dir.path() / "b/t")});
    ui.click("btRun");
    ASSERT_EQ(lines().size(), 10u);
    ui.services.boxes.clear();
    ui.services.boxAnswers = {kIdYes};
    ui.click("btWipeIdent");
    EXPECT_EQ(message(), u"");
    EXPECT_EQ(lines(), (std::vector<std::string>{">a/k0", ">a/k1", ">a/k2", ">a/k3", ">a/k4"}));
    // Stronger than looking for the five names: no helper folder or file of the wipe may stay
    // behind either.
    EXPECT_TRUE(fs::is_empty(dir.path() / "b/t"));
    for (const auto& [name, content] : kept) EXPECT_EQ(fileContent(dir.path() / name), content);
    // The sizes add up to 110000 bytes; 5 * 20000 is a lower bound that holds for each file on its
    // own.
    EXPECT_GE(FullDisk::freeBytes(dir.path() / "b"), freeBefore + 5 * 20000);
  }
}
#endif

TEST_F(SafeWipeTest, FastRunIsComparedInFullBeforeAWipe) {
  // Equal heads and tails, another middle: the fast hashes match, the files do not.
  const std::string p = kMiB + std::string(1 << 20, 'x') + kMiB + kMiB;
  // Both files are 4 MiB and differ only in the second MiB.
  const std::string q = kMiB + std::string(1 << 20, 'y') + kMiB + kMiB;
  write({{"a/p", p}, {"b/q", q}});
  run(true);
  // The precondition of the test: the fast run does take them for copies. Without this line pair
  // the wipe would have nothing to refuse.
  ASSERT_EQ(lines(), (std::vector<std::string>{">a/p", " b/q"}));
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeIdent");
  EXPECT_EQ(files(), (Files{{"a/p", p}, {"b/q", q}}));
  EXPECT_NE(message().find(u"1: a full comparison found it differs from its copy to keep"),
            std::u16string::npos);
}

TEST_F(SafeWipeTest, BindMountOfTheKeptCopyIsNotWiped) {
  // A file can be bind mounted only over an existing file, so b/q starts out empty; once mounted
  // it shows the content of a/p.
  write({{"a/p", "same"}, {"b/q", ""}});
  if (!bindMount("a/p", "b/q")) GTEST_SKIP() << "bind mounts need root";
  run();
  ASSERT_EQ(lines(), (std::vector<std::string>{">a/p", " b/q"}));
  // In order: the confirmation of the wipe, its message about the kept file, and the confirmation
  // of the double-click further down.
  ui.services.boxAnswers = {kIdYes, kIdOk, kIdYes};
  ui.click("btWipeIdent");
  // Deleting or emptying b/q through the mount would hit the one file behind both names, so the
  // content of a/p is what counts.
  EXPECT_EQ(fileContent(dir.path() / "a/p"), "same");
  EXPECT_EQ(lines(), (std::vector<std::string>{">a/p", " b/q"}));
  EXPECT_NE(message().find(u"the same file under another name"), std::u16string::npos);

  // A double-click on the line is checked the same way.
  ui.list("liOutput").setListIndex(1);
  ui.doubleClick("liOutput");
  EXPECT_EQ(fileContent(dir.path() / "a/p"), "same");
  EXPECT_EQ(lines(), (std::vector<std::string>{">a/p", " b/q"}));
}

TEST_F(SafeWipeTest, DoubleClickChecksTheCopyThatStays) {
  struct Case {
    const char* name;
    // Index in the result list before the wipe: 0 is the kept copy a/p, 1 its duplicate b/q.
    std::int32_t line;
    std::function<void(SafeWipeTest&)> change;
    Files after;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Wiping a duplicate: checked against the kept copy.
      {"duplicate, kept copy deleted",
       1,
       [](SafeWipeTest& t) { fs::remove(t.dir.path() / "a/p"); },
       {{"b/q", "same"}},
       {">a/p", " b/q"}},
      {"duplicate, unchanged", 1, nullptr, {{"a/p", "same"}}, {">a/p"}},
      // Wiping the kept copy: checked against the line the promotion makes the kept copy.
      {"kept copy, promoted line changed",
       0,
       [](SafeWipeTest& t) { t.editKeepingTime("b/q", "SAME"); },
       {{"a/p", "same"}, {"b/q", "SAME"}},
       {">a/p", " b/q"}},
      {"kept copy, unchanged", 0, nullptr, {{"b/q", "same"}}, {">b/q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path());
    write({{"a/p", "same"}, {"b/q", "same"}});
    run();
    ASSERT_EQ(lines(), (std::vector<std::string>{">a/p", " b/q"}));
    if (c.change) c.change(*this);
    ui.services.boxes.clear();
    ui.list("liOutput").setListIndex(c.line);
    ui.services.boxAnswers = {kIdYes};
    ui.doubleClick("liOutput");
    EXPECT_EQ(files(), c.after);
    EXPECT_EQ(lines(), c.lines);
    // Two lines left means that the wipe was refused, which adds a message to the confirmation. A
    // wipe that went through shows the confirmation alone.
    EXPECT_EQ(ui.services.boxes.size(), c.lines.size() == 2 ? 2u : 1u);
  }
}

TEST_F(SafeWipeTest, DoubleClickOnTheLastLineOfItsRunDeletesWhatWasConfirmed) {
  write({{"a/p", "same"}, {"b/q", "same"}});
  run();
  ui.list("liOutput").setListIndex(1);
  // One answer for each of the two double-clicks.
  ui.services.boxAnswers = {kIdYes, kIdYes};
  ui.doubleClick("liOutput");
  ASSERT_EQ(lines(), (std::vector<std::string>{">a/p"}));
  // With b/q gone no other line is left to compare a/p with, so the new content does not stop the
  // second wipe.
  dir.writeFile("a/p", "changed since");  // the user sees the line and confirms it
  ui.list("liOutput").setListIndex(0);
  ui.doubleClick("liOutput");
  EXPECT_EQ(files(), Files{});
  EXPECT_TRUE(lines().empty());
}

TEST_F(SafeWipeTest, WipeZeroDeletesOnlyFilesThatAreStillEmpty) {
  write({{"a/y", ""}, {"a/z", ""}, {"b/w", ""}});
  run();
  ASSERT_EQ(lines().size(), 3u);
  // Of three empty files a/y and b/w go, while a/z now has content and keeps its line with the
  // marker '0'.
  dir.writeFile("a/z", "written since");
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeZero");
  EXPECT_EQ(files(), (Files{{"a/z", "written since"}}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"0a/z"}));
  EXPECT_EQ(message(),
            u"Kept 1 file that could not be wiped safely; its line stays:\r1: it is no longer "
            u"empty");

  // The same for a double-click on its line.
  ui.list("liOutput").setListIndex(0);
  // The first Yes was used up by the button's confirmation, and an unscripted Yes/No box would
  // answer No, which would leave the file in place without any check.
  ui.services.boxAnswers = {kIdYes};
  ui.doubleClick("liOutput");
  EXPECT_EQ(files(), (Files{{"a/z", "written since"}}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"0a/z"}));
}

// Below two listed folders a zero-byte file has two lines: both go with the file.
TEST_F(SafeWipeTest, WipeZeroTakesAFileListedTwiceOnce) {
  // b/keep lies outside both listed folders and has to survive.
  write({{"a/sub/z", ""}, {"b/keep", "k"}});
  ui.setFolders({u16(dir.path() / "a"), u16(dir.path() / "a" / "sub")});
  ui.click("btRun");
  ASSERT_EQ(lines(), (std::vector<std::string>{"0a/sub/z", "0a/sub/z"}));
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeZero");
  EXPECT_EQ(files(), (Files{{"b/keep", "k"}}));
  EXPECT_TRUE(lines().empty());
  // The second line finds its file already deleted by the same wipe; that must not be counted as a
  // file that was kept.
  EXPECT_EQ(message(), u"");
}

TEST_F(SafeWipeTest, LongWipeShowsProgressKeepsTheWindowBusyAndCanBeCancelled) {
  // Files large enough that the worker cannot wipe the rest while the window's thread wakes to
  // the first one's end, even on a loaded machine.
  Files before;
  std::string bulk;
  for (int i = 0; i < 8; ++i) bulk += kMiB;
  for (char c = 'a'; c <= 'f'; ++c) {
    // The three letters in front make six different contents of equal size, so the run finds six
    // pairs: six files to keep and six to wipe.
    before["a/" + std::string(1, c)] = std::string(3, c) + bulk;
    before["b/" + std::string(1, c)] = std::string(3, c) + bulk;
  }
  write(before);
  run();
  ASSERT_EQ(lines().size(), 12u);
  ui.textBox("txDir").setText(u"the user's text");

  // One file at a time, cancelled as soon as the first has ended.
  ui.window.state().threads = 1;
  std::vector<std::u16string> shown;
  bool busyThroughout = true;
  // Called on every event round of the wipe, on the window's thread. It records the progress shown
  // in txDir and cancels once the count has left 0/6, so at least one file is done by then.
  ui.services.onEvents = [&] {
    shown.push_back(ui.textBox("txDir").text());
    busyThroughout = busyThroughout && ui.window.busy();
    if (shown.back().starts_with(u"wiping (") && shown.back() != u"wiping (0/6)..." &&
        ui.button("btCancel").enabled()) {
      ui.window.btCancel_Click();
    }
  };
  ui.services.boxAnswers = {kIdYes};
  ui.click("btWipeIdent");
  // The hook holds references to shown and busyThroughout, so it is taken out once the wipe has
  // returned.
  ui.services.onEvents = nullptr;

  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], u"wiping (0/6)...");
  EXPECT_TRUE(busyThroughout);
  EXPECT_FALSE(ui.window.busy());
  // The progress borrowed the text box; the user's own text has to be back afterwards.
  EXPECT_EQ(ui.textBox("txDir").text(), u"the user's text");
  // Cancelled part way: whatever was not wiped is still there with its line.
  const Files after = files();
  // The six kept copies stay in any case, so more than 6 files means some duplicate was spared,
  // and fewer than 12 that at least one was wiped.
  EXPECT_GT(after.size(), 6u);
  EXPECT_LT(after.size(), 12u);
  for (const auto& [name, content] : after) EXPECT_EQ(content, before.at(name)) << name;
  EXPECT_EQ(lines().size(), after.size());
  // The title says how far it got: each file held 3 bytes and 8 MiB.
  const std::size_t wiped = 12 - after.size();
  EXPECT_EQ(ui.frame.title(), u"Twinnow - wiped " + u16(std::to_string(wiped)) + u" of 6 files, " +
                                  u16(std::to_string(8 * wiped)) +
                                  u".0 MiB freed; "
                                  u"cancelled");
  EXPECT_EQ(message(), u"");  // a cancel is no failed check
  // The cancel request must not outlive its wipe, or the next operation would start out cancelled.
  EXPECT_FALSE(ui.window.state().cancel().cancelled());
}

}  // namespace
}  // namespace twinnow::testing
