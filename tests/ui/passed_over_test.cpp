// What a run passes over (links out of the listed folders, folders it cannot list) and a live
// log that fails: each reaches the window, and nothing outside the listed folders is listed.
#include "search/passed_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_fixture.h"

#ifndef _WIN32
#include "support/deep_folders.h"
#endif

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::u16string>;

class PassedOverTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    if (!platform.isPosix()) GTEST_SKIP() << "real POSIX trees";
  }
  void link(const fs::path& target, const std::string& relative) {
    fs::create_directory_symlink(target, tmp.path() / relative);
  }
  // No line names anything outside the listed folders.
  void expectOnlyWithin(const std::vector<std::string>& folders) {
    for (const std::u16string& l : window.lines()) {
      bool inside = false;
      for (const std::string& f : folders) inside = inside || l.substr(1).starts_with(at(f) + u"/");
      EXPECT_TRUE(inside) << platform.toNarrow(l);
    }
  }
};

// A home folder holding a wine prefix (dosdevices/z: leads to "/") and a link to /proc: before,
// the run listed system files; now it lists the home's own files and the other listed folder's.
TEST_F(PassedOverTest, LinksOutOfTheListedFoldersAreNotFollowed) {
  write("home/a.txt", "same");
  write("home/docs/b.txt", "same");
  write("work/c.txt", "same");
  write("elsewhere/d.txt", "same");
  fs::create_directories(tmp.path() / "home/.wine/dosdevices");
  link("/", "home/.wine/dosdevices/z:");
  link("/proc", "home/proc");
  link(tmp.path() / "elsewhere", "home/elsewhere");
  link(tmp.path() / "work", "home/work");
  link(tmp.path() / "home/docs", "home/docs-again");
  window.entry.setText(u"typed");

  run({at("home"), at("work"), u"+*.txt"});

  // The link into the other listed folder is followed; its file is found there first.
  EXPECT_EQ(window.lines(), (Lines{line('>', "home/a.txt"), line(' ', "home/docs/b.txt"),
                                   line(' ', "home/work/c.txt")}));
  expectOnlyWithin({"home", "work"});
  EXPECT_EQ(window.linksNotFollowed,
            (Lines{at("home/proc"), at("home/elsewhere"), at("home/.wine/dosdevices/z:")}));
  // The report takes the place of the user's text, and the next run does not take it back.
  EXPECT_EQ(window.entry.text(), u"3 links out of the listed folders not followed");
  EXPECT_TRUE(window.notListed.empty());

  fs::remove(tmp.path() / "home/proc");
  fs::remove(tmp.path() / "home/elsewhere");
  fs::remove(tmp.path() / "home/.wine/dosdevices/z:");
  run({at("home"), at("work"), u"+*.txt"});
  EXPECT_EQ(window.entry.text(), u"");
}

TEST_F(PassedOverTest, UnlistableFoldersAreCountedAndTheRestIsFound) {
  write("r/a", "same");
  write("r/locked/hidden", "same");
  write("r/sub/b", "same");
  platform.denyListing(at("r/locked") + u"/");
  window.entry.setText(u"typed");

  run({at("r")});

  EXPECT_EQ(window.lines(), (Lines{line('>', "r/a"), line(' ', "r/sub/b")}));
  EXPECT_EQ(window.notListed, (std::vector<std::pair<std::u16string, NotListed>>{
                                  {at("r/locked") + u"/", NotListed::kUnreadable}}));
  EXPECT_EQ(window.entry.text(), u"folder not listed: " + at("r/locked") + u"/");

  // A few are named, more are counted.
  for (const char* name : {"r/l2", "r/l3"}) {
    write(std::string(name) + "/f", "x");
    platform.denyListing(at(name) + u"/");
  }
  run({at("r")});
  const std::u16string named = window.entry.text();
  EXPECT_EQ(named.substr(0, 20), u"folders not listed: ");
  EXPECT_EQ(std::count(named.begin(), named.end(), u','), 2);
  write("r/l4/f", "x");
  platform.denyListing(at("r/l4") + u"/");
  run({at("r")});
  EXPECT_EQ(window.entry.text(), u"4 folders not listed");
}

#ifndef _WIN32
TEST_F(PassedOverTest, FolderTooDeepToOpenIsCounted) {
  write("r/a", "same");
  write("r/b", "same");
  const DeepFolders deep(tmp.path() / "r/deep", 4200);
  link(tmp.path() / "outside", "r/out");
  fs::create_directories(tmp.path() / "outside");

  run({at("r")});

  EXPECT_EQ(window.lines(), (Lines{line('>', "r/a"), line(' ', "r/b")}));
  ASSERT_EQ(window.notListed.size(), 1u);
  EXPECT_EQ(window.notListed[0].second, NotListed::kTooLong);
  EXPECT_EQ(window.entry.text(),
            u"1 link out of the listed folders not followed, 1 path too long to open");
}
#endif

TEST_F(PassedOverTest, CancelledRunAppendsItsCountsToCancel) {
  write("r/a", "same");
  write("r/b", "same");
  link("/", "r/root");
  window.entry.setText(u"typed");
  window.cancelOnStatus(u"sort by size...");
  run({at("r")});
  EXPECT_EQ(window.statusTexts.back(), u"Cancel!");
  EXPECT_EQ(window.entry.text(), u"Cancel! 1 link out of the listed folders not followed");

  // With nothing passed over, the texts are as they always were.
  fs::remove(tmp.path() / "r/root");
  window.entry.setText(u"typed");
  window.cancelOnStatus(u"sort by size...");
  run({at("r")});
  EXPECT_EQ(window.entry.text(), u"typed");
}

// A full disk under the live log: the first line is logged, the window is told once, and the
// run lists everything without the log.
TEST_F(PassedOverTest, LogThatFailsDuringARunIsReportedAndTheRunGoesOn) {
  write("r/a1", "1");
  write("r/a2", "1");
  write("r/b1", "22");
  write("r/b2", "22");
  search.sLogPath = at("log.txt");
  platform.failWritesAfter(1);

  run({at("r")});

  EXPECT_EQ(window.lines(),
            (Lines{line('>', "r/a1"), line(' ', "r/a2"), line('>', "r/b1"), line(' ', "r/b2")}));
  EXPECT_EQ(window.logFailures, Lines{at("log.txt")});
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), logOf({line('>', "r/a1")}));
  EXPECT_TRUE(search.sLogPath.empty());
}

}  // namespace
}  // namespace twinnow::testing
