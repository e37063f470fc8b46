// Runs on the scripted Windows platform: on the NT family records and roots in long-path form,
// result lines and the log in plain form; on the 9x family plain paths throughout.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "search/hash.h"
#include "search/md5_loader.h"
#include "support/fake_platform.h"
#include "support/test_window.h"
#include "ui/window_search.h"
#include "util/text_file.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

class WindowsRunTest : public ::testing::Test {
 protected:
  WindowsRunTest() : fs(platform), slot(platform), search(fs, window, slot, md5) {
    window.attach(search.cancel());
  }
  void SetUp() override { ASSERT_TRUE(md5.load(systemPlatform())); }

  // Runs over these folder-list entries on the family `platformId` (2 NT, 1 9x).
  void run(std::uint32_t platformId, const std::vector<std::u16string>& entries) {
    platform.setPlatformId(platformId);
    ASSERT_EQ(fs.detectPlatform(), platformId == 2);
    window.setFolders(entries);
    search.runCommand();
  }

  FakePlatform platform;
  FileSystem fs;
  TextFileSlot slot;
  Md5Module md5;
  TestWindow window;
  WindowSearch search;
};

TEST_F(WindowsRunTest, LongPathRecordsPlainLinesAndPriorityByRoot) {
  platform.addShare(u"\\\\srv\\share");
  platform.addFile(u"C:\\data\\a.txt", "same");
  platform.addFile(u"C:\\data\\b.txt", "same");
  platform.addFile(u"C:\\data2\\d.txt", "same");  // "data2" begins with "data"
  platform.addFile(u"\\\\srv\\share\\c.txt", "same");
  platform.addFile(u"C:\\data\\locked.txt", "same");
  platform.setError(u"C:\\data\\locked.txt", kErrorAccessDenied);
  platform.addFolder(u"C:\\logs");
  search.sLogPath = u"\\\\?\\C:\\logs\\log.txt";

  run(2, {u"\\\\srv\\share", u"C:\\data", u"C:\\"});

  const Lines expected{u"xC:\\data\\locked.txt", u">\\\\srv\\share\\c.txt", u" C:\\data\\a.txt",
                       u" C:\\data\\b.txt", u" C:\\data2\\d.txt"};
  EXPECT_EQ(window.lines(), expected);
  for (const auto& l : window.output.lines()) {
    EXPECT_TRUE(search.result().files()[l.data].path.startsWith(u"\\\\?\\"));
  }
  std::string log;
  for (const auto& l : expected) log += platform.toNarrow(l) + "\r\n";
  EXPECT_EQ(platform.contentOf(u"C:\\logs\\log.txt"), log);
  EXPECT_EQ(window.entry.text(), u"");
}

// What killed wipes left is put back or named at the end of the run, once, in plain form; the
// file put back takes its part in the run as any other.
TEST_F(WindowsRunTest, WhatAnInterruptedWipeLeftIsPutBackAndToldAtTheEnd) {
  platform.addFile(u"C:\\data\\a.txt", "same");
  platform.addFile(u"C:\\data\\.twinnow-wipe-99999996-1-1\\b.txt", "same");
  platform.addFile(u"C:\\data\\.twinnow-wipe-99999996-1-2\\a.txt", "other");
  platform.addFolder(u"C:\\data\\.twinnow-wipe-99999996-1-3");

  run(2, {u"C:\\data"});

  EXPECT_EQ(window.lines(), (Lines{u">C:\\data\\a.txt", u" C:\\data\\b.txt"}));
  EXPECT_EQ(window.recoveredHolds,
            (std::vector<Lines>{{u"restored 'C:\\data\\b.txt' from an interrupted wipe",
                                 u"'C:\\data\\a.txt' is still held at "
                                 u"'C:\\data\\.twinnow-wipe-99999996-1-2\\a.txt' by an "
                                 u"interrupted wipe: its name is taken"}}));
  EXPECT_FALSE(platform.exists(u"C:\\data\\.twinnow-wipe-99999996-1-3"));
  EXPECT_EQ(platform.contentOf(u"C:\\data\\.twinnow-wipe-99999996-1-2\\a.txt"), "other");

  // The next run tells again of the file still held, and only of it.
  search.runCommand();
  ASSERT_EQ(window.recoveredHolds.size(), 2u);
  EXPECT_EQ(window.recoveredHolds[1], (Lines{window.recoveredHolds[0][1]}));
}

// A server name without a share normalises to the empty root, which is never walked: on the 9x
// family, where network paths keep their plain "\\" form, nothing lies below it either.
TEST_F(WindowsRunTest, EmptyRootTakesNoPartInTheMarking) {
  platform.addShare(u"\\\\srv\\share");
  platform.addFile(u"C:\\data\\a.txt", "same");
  platform.addFile(u"\\\\srv\\share\\c.txt", "same");

  run(1, {u"\\\\srv", u"C:\\data", u"\\\\srv\\share"});

  EXPECT_EQ(window.lines(), (Lines{u">C:\\data\\a.txt", u" \\\\srv\\share\\c.txt"}));
}

// The runs of one size group, each as the set of its paths.
std::set<std::set<std::u16string>> runsOf(const Lines& lines) {
  std::set<std::set<std::u16string>> runs;
  std::set<std::u16string> run;
  for (const std::u16string& line : lines) {
    if (line[0] == u'>' && !run.empty()) {
      runs.insert(run);
      run.clear();
    }
    if (line[0] == u'>' || line[0] == u' ') run.insert(line.substr(1));
  }
  if (!run.empty()) runs.insert(run);
  return runs;
}

// A file that compared equal but cannot be hashed for the order of the runs (it went away in
// between): its "x" line, and another file of its content is hashed instead.
TEST_F(WindowsRunTest, AFileWhoseHashFailsAfterComparingIsReplacedInItsRun) {
  const std::vector<std::u16string> same = {u"C:\\d\\s1", u"C:\\d\\s2", u"C:\\d\\s3"};
  const std::vector<std::u16string> diff = {u"C:\\d\\t1", u"C:\\d\\t2", u"C:\\d\\t3"};
  // Files are compared through read calls; only hashing maps them, beyond the length it reads
  // whole.
  for (const auto& p : same) platform.addFile(p, std::string(kWholeReadLimit + 1, 's'));
  for (const auto& p : diff) platform.addFile(p, std::string(kWholeReadLimit + 1, 'd'));
  platform.failNext("map");

  run(2, {u"C:\\d"});

  const Lines lines = window.lines();
  ASSERT_EQ(lines.size(), 6u);
  ASSERT_EQ(lines[0][0], u'x');
  const std::u16string failed = lines[0].substr(1);
  std::set<std::u16string> sameRun(same.begin(), same.end());
  std::set<std::u16string> diffRun(diff.begin(), diff.end());
  sameRun.erase(failed);
  diffRun.erase(failed);
  EXPECT_EQ(runsOf(Lines(lines.begin() + 1, lines.end())),
            (std::set<std::set<std::u16string>>{sameRun, diffRun}));
}

void constantDigest(const void*, std::uint32_t, char* digest) {
  for (int i = 0; i < 32; ++i) digest[i] = '0';
}

// Different contents whose MD5 happens to be equal are no duplicates.
TEST_F(WindowsRunTest, EqualHashesOfDifferentContentsStayApart) {
  platform.addModule(kMd5ModuleFileName,
                     {{"MDStringFix", reinterpret_cast<void*>(&constantDigest)}});
  ASSERT_TRUE(md5.load(platform));
  for (const char16_t* name : {u"C:\\d\\s1", u"C:\\d\\s2"}) platform.addFile(name, "same");
  for (const char16_t* name : {u"C:\\d\\t1", u"C:\\d\\t2"}) platform.addFile(name, "diff");

  run(2, {u"C:\\d"});

  EXPECT_EQ(runsOf(window.lines()),
            (std::set<std::set<std::u16string>>{{u"C:\\d\\s1", u"C:\\d\\s2"},
                                                {u"C:\\d\\t1", u"C:\\d\\t2"}}));
}

}  // namespace
}  // namespace twinnow::testing
