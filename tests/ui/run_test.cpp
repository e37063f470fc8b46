// The Run command end to end: its frame, filtering, "0" and "x" lines, privileges, cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/folder_entries.h"
#include "run_fixture.h"
#include "ui/window_search.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

class RunTest : public RunFixture {
 protected:
  // Two identical files, "a" and "b".
  void writePair() {
    write("a", "same");
    write("b", "same");
  }
  int count(const std::u16string& prefix) const {
    return static_cast<int>(std::count_if(
        window.statusTexts.begin(), window.statusTexts.end(),
        [&](const std::u16string& t) { return t.compare(0, prefix.size(), prefix) == 0; }));
  }
};

TEST_F(RunTest, FrameOfARun) {
  writePair();
  window.entry.setText(u"typed");
  window.output.addItem(u"old line");
  run({at()});

  EXPECT_EQ(window.lines(), (Lines{line('>', "a"), line(' ', "b")}));
  EXPECT_EQ(window.enableCalls, (std::vector<bool>{false, true}));
  EXPECT_FALSE(window.btCancel.enabled());
  EXPECT_EQ(window.entry.text(), u"typed");
  EXPECT_EQ(window.extentCalls, 1);
  EXPECT_GT(window.output.horizontalExtent(), 0);
  EXPECT_TRUE(window.showed(u"listing files (0)..."));
  EXPECT_TRUE(window.showed(u"listing files (1)..."));
  EXPECT_TRUE(window.showed(u"sort by size..."));
  EXPECT_TRUE(window.showed(u"comparing (0/2)..."));
  EXPECT_TRUE(window.showed(u"hashing (1/2)..."));
  EXPECT_FALSE(search.cancel().cancelled());

  // The text a cancelled run leaves behind is not the user's.
  window.entry.setText(u"Cancel!");
  run({at()});
  EXPECT_EQ(window.entry.text(), u"");
}

TEST_F(RunTest, PrivilegesAreTakenAndDroppedOnEveryPath) {
  writePair();
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"SeBackupPrivilege", 2},
                                                                       {"SeRestorePrivilege", 2},
                                                                       {"SeBackupPrivilege", 0},
                                                                       {"SeRestorePrivilege", 0}};
  run({at()});
  EXPECT_EQ(platform.adjustments, expected);

  platform.adjustments.clear();
  window.cancelOnStatus(u"listing files (");
  run({at()});
  EXPECT_EQ(platform.adjustments, expected);

  FailingPlatform named(systemPlatform());
  EXPECT_FALSE(setPrivilege(named, "SeNoSuchPrivilege", 2));
  EXPECT_TRUE(setPrivilege(named, "SeBackupPrivilege", 2));
  // The real POSIX backend has no privileges: the calls fail and change nothing.
  if (systemPlatform().isPosix()) {
    EXPECT_FALSE(setPrivilege(systemPlatform(), "SeBackupPrivilege", 2));
  }
}

struct FilterCase {
  const char* name;
  std::vector<std::u16string> patterns;
  std::vector<std::string> listed;  // files whose pair is listed
  bool excludedShown;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterTest : public RunTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, IncludeAndExcludePatterns) {
  const FilterCase& c = GetParam();
  // Pairs of identical files; each pair has a size of its own.
  write("Doc.TXT", "1");
  write("copy.txt", "1");
  write("pic.jpg", "22");
  write("pic2.jpg", "22");
  std::vector<std::u16string> entries{at()};
  entries.insert(entries.end(), c.patterns.begin(), c.patterns.end());
  run(entries);

  Lines expected;
  for (const std::string& name : c.listed) expected.push_back(line(name[0], name.substr(1)));
  EXPECT_EQ(window.lines(), expected);
  EXPECT_EQ(window.showed(u"exluded ("), c.excludedShown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(
        FilterCase{"NoPatterns", {}, {">Doc.TXT", " copy.txt", ">pic.jpg", " pic2.jpg"}, false},
        // The path is lower-cased, the pattern used as stored.
        FilterCase{"IncludeByExtension", {u"+*.txt"}, {">Doc.TXT", " copy.txt"}, false},
        FilterCase{"UpperCasePatternMatchesNothing", {u"+*.TXT"}, {}, false},
        FilterCase{"EmptyIncludeCollectsNothing", {u"+"}, {}, false},
        // Stars alone match every path, beside a pattern that matches none or with an
        // exclude pattern after them.
        FilterCase{"StarsIncludeEverything",
                   {u"+", u"+**"},
                   {">Doc.TXT", " copy.txt", ">pic.jpg", " pic2.jpg"},
                   false},
        FilterCase{"StarsThenExclude", {u"+*", u"-*.txt"}, {">pic.jpg", " pic2.jpg"}, true},
        FilterCase{"EmptyExcludeExcludesNothing",
                   {u"-"},
                   {">Doc.TXT", " copy.txt", ">pic.jpg", " pic2.jpg"},
                   false},
        FilterCase{"ExcludeWins", {u"+*.txt", u"-*copy*"}, {}, true},
        FilterCase{"ExcludeOnly", {u"-*.jpg"}, {">Doc.TXT", " copy.txt"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, EmptyIncludeShowsNoListingText) {
  writePair();
  run({at(), u"+"});
  EXPECT_FALSE(window.showed(u"listing files ("));
  EXPECT_TRUE(search.result().files().empty());
}

TEST_F(RunTest, ZeroByteFilesAreListedOncePerRootThatReachesThem) {
  write("top", "");
  write("sub/inner", "");
  write("sub/x", "same");
  write("y", "same");
  window.zero.setValue(1);
  run({at(), at("sub")});

  const Lines result = window.lines();
  ASSERT_EQ(result.size(), 5u);
  // Zero lines first, in walk order: the outer root's two, then the inner root's one.
  Lines zeros(result.begin(), result.begin() + 3);
  EXPECT_EQ(zeros[2], line('0', "sub/inner"));
  std::sort(zeros.begin(), zeros.end());
  EXPECT_EQ(zeros, (Lines{line('0', "sub/inner"), line('0', "sub/inner"), line('0', "top")}));
  EXPECT_EQ(result[3], line('>', "sub/x"));
  EXPECT_EQ(result[4], line(' ', "y"));
  EXPECT_EQ(search.result().emptyFiles().size(), 3u);
  expectItemDataNamesFiles();

  // Unchecked: no record, no line.
  window.zero.setValue(0);
  run({at()});
  EXPECT_EQ(window.lines(), (Lines{line('>', "sub/x"), line(' ', "y")}));
  EXPECT_TRUE(search.result().emptyFiles().empty());
}

TEST_F(RunTest, UnhashableFilesGetXLinesThatKeepNamingThem) {
  for (const char* name : {"ok1", "ok2", "bad1", "bad2", "bad3"}) write(name, "one");
  write("lonely", "a size of its own, never opened");
  for (const char* name : {"bad1", "bad2", "bad3", "lonely"}) {
    platform.failOpen(at(name));
  }
  run({at()});

  const Lines result = window.lines();
  ASSERT_EQ(result.size(), 5u);
  Lines failed(result.begin(), result.begin() + 3);
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (Lines{line('x', "bad1"), line('x', "bad2"), line('x', "bad3")}));
  EXPECT_EQ(result[3], line('>', "ok1"));
  EXPECT_EQ(result[4], line(' ', "ok2"));
  // The hash sort moved the failed records; their lines followed.
  expectItemDataNamesFiles();
  EXPECT_EQ(platform.failedOpens, 3);

  // Two unhashable files of one size: two "x" lines, no duplicates.
  TempDir other;
  other.writeFile("p", "zz");
  other.writeFile("q", "zz");
  platform.failOpen(platform.fromNarrow((other.path() / "p").string()));
  platform.failOpen(platform.fromNarrow((other.path() / "q").string()));
  run({platform.fromNarrow(other.path().string())});
  ASSERT_EQ(window.lines().size(), 2u);
  EXPECT_EQ(window.lines()[0][0], u'x');
  EXPECT_EQ(window.lines()[1][0], u'x');
  expectItemDataNamesFiles();
}

TEST_F(RunTest, EmptyFolderListAndMissingRoot) {
  window.entry.setText(u"kept");
  run({});
  EXPECT_TRUE(window.lines().empty());
  EXPECT_TRUE(search.result().files().empty());
  EXPECT_EQ(window.entry.text(), u"kept");
  run({at("missing")});
  EXPECT_TRUE(window.lines().empty());
}

TEST_F(RunTest, FolderEntriesNormaliseRootsAndTheListKeepsThemAsTyped) {
  write("y/f", "1");
  const std::vector<std::u16string> entries{
      u"+*.txt", u"  " + at("x/../y") + u"  ", u"-*.tmp", u"b", u"c", u"d"};
  SearchRequest request;
  addFolderEntries(fs, entries, request);
  ASSERT_EQ(request.roots.size(), 4u);
  EXPECT_EQ(request.roots[0], at("y"));
  EXPECT_EQ(request.include, std::vector<std::u16string>{u"*.txt"});
  EXPECT_EQ(request.exclude, std::vector<std::u16string>{u"*.tmp"});

  window.setFolders(entries);
  StrList list;
  listToStrList(window.dir, list);
  EXPECT_EQ(strListGrowStep(), 6);
  ASSERT_EQ(list.lastIndex(), 5);
  EXPECT_EQ(list[0], u"+*.txt");
  EXPECT_EQ(list[2], u"-*.tmp");
}

// --- Cancel -------------------------------------------------------------------------------

TEST_F(RunTest, CancelDuringTheFirstEventRoundRunsNothing) {
  writePair();
  window.cancelOnEventRound(1);
  run({at()});
  EXPECT_TRUE(window.lines().empty());
  EXPECT_FALSE(window.showed(u"listing files ("));
  EXPECT_EQ(window.entry.text(), u"Cancel!");
  EXPECT_FALSE(search.cancel().cancelled());
  EXPECT_EQ(window.enableCalls, (std::vector<bool>{false, true}));
  EXPECT_TRUE(platform.adjustments.empty());

  // The user's text comes back after "Cancel!" was shown.
  window.entry.setText(u"typed");
  window.cancelOnEventRound(window.eventRounds + 1);
  run({at()});
  EXPECT_EQ(window.entry.text(), u"typed");
  EXPECT_EQ(window.statusTexts.back(), u"Cancel!");
}

TEST_F(RunTest, CancelDuringTheWalkStopsCollectingAndSkipsGrouping) {
  write("r1/a", "same");
  write("r1/b", "same");
  write("r1/zero", "");
  write("r2/c", "same");
  window.zero.setValue(1);
  window.cancelOnStatus(u"listing files (");
  run({at("r1"), at("r2")});

  EXPECT_EQ(search.result().files().size(), 1u);  // the first file, then nothing
  EXPECT_FALSE(window.showed(u"sort by size..."));
  for (const auto& l : window.lines()) EXPECT_EQ(l[0], u'0');
  EXPECT_EQ(window.entry.text(), u"Cancel!");
}

TEST_F(RunTest, CancelAfterTheEndMarkerScansNothing) {
  writePair();
  window.cancelOnStatus(u"sort by size...");
  run({at()});
  EXPECT_TRUE(window.lines().empty());
  EXPECT_FALSE(window.showed(u"comparing ("));
  // Both files, sorted; the record that closed the table is none of the result's.
  EXPECT_EQ(search.result().files().size(), 2u);
  EXPECT_EQ(search.result().record(RecordKind::kFile, 2), nullptr);
}

TEST_F(RunTest, CancelDuringAGroupAbandonsItButKeepsItsEarlierLines) {
  for (const char* name : {"s1", "s2"}) write(name, "1");
  for (const char* name : {"l1", "l2", "l3", "l4"}) write(name, "22");
  for (const char* name : {"m1", "m2"}) write(name, "333");
  platform.failOpen(at("l1"));
  platform.failOpen(at("l4"));
  // The group of "22" shows its second status after l1's "x" line and before l4's.
  window.cancelOnStatus(u"hashing (", 4);
  run({at()});
  EXPECT_EQ(window.lines(), (Lines{line('>', "s1"), line(' ', "s2"), line('x', "l1")}));
  EXPECT_EQ(window.entry.text(), u"Cancel!");
  EXPECT_FALSE(search.cancel().cancelled());
}

// Cancel pressed while the workers are stuck in a read of a group: in its content comparison
// in the middle of large files, or in the MD5 of its runs. The group and every later one are
// left out, and each worker stops after the read it was in.
TEST_F(RunTest, CancelWhileAGroupIsReadStopsTheReadingAndEmitsNothingMore) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // Reads of the finished group and of the abandoned group before the stall.
    int readsBeforeHold;
  };
  const std::string large(16 << 20, 'z');
  const Case cases[] = {
      {"comparison",
       {{"s1", "1"},
        {"s2", "1"},
        {"t1", large},
        {"t2", large},
        {"u1", large + "y"},
        {"u2", large + "y"}},
       2 + 2},
      {"MD5",
       {{"s1", "1"},
        {"s2", "1"},
        {"t1", "aaaa"},
        {"t2", "aaaa"},
        {"t3", "bbbb"},
        {"t4", "bbbb"},
        {"u1", "ccccc"},
        {"u2", "ccccc"}},
       2 + 4},
  };
  for (const Case& c : cases) {
    const std::string folder = c.what;
    for (const auto& [name, content] : c.files) write(folder + "/" + name, content);
    for (unsigned threads : {1u, 16u}) {
      SCOPED_TRACE(folder + ", " + std::to_string(threads) + " threads");
      search.threads = threads;
      platform.holdReadsAfter(c.readsBeforeHold);
      // Presses Cancel once a read is held, and lets the reads go on only in a later event
      // round, when the run has seen the press.
      window.onEvents = [this, pressedIn = 0]() mutable {
        if (pressedIn == 0 && search.cancel().cancelled()) {
          pressedIn = window.eventRounds;
        } else if (pressedIn == 0 && platform.holding) {
          window.cancelOnEventRound(window.eventRounds + 1);
        } else if (pressedIn != 0 && window.eventRounds > pressedIn) {
          platform.releaseReads();
        }
      };
      run({at(folder)});
      EXPECT_EQ(window.lines(), (Lines{line('>', folder + "/s1"), line(' ', folder + "/s2")}));
      EXPECT_EQ(window.entry.text(), u"Cancel!");
      EXPECT_TRUE(platform.holding);
      EXPECT_LE(platform.reads, c.readsBeforeHold + static_cast<int>(threads));
    }
  }
}

TEST_F(RunTest, FullResultListCancelsAfterTheGroupAndLogsTheRest) {
  for (const char* name : {"a1", "a2"}) write(name, "1");
  for (const char* name : {"b1", "b2", "b3"}) write(name, "22");
  for (const char* name : {"c1", "c2"}) write(name, "333");
  search.lListCap = 3;
  search.sLogPath = at("log.txt");
  window.entry.setText(u"typed");
  run({at()});

  EXPECT_EQ(window.lines(), (Lines{line('>', "a1"), line(' ', "a2"), line('>', "b1")}));
  // Said once, however many lines find the list full; the end text says why the run stopped
  // and takes the place of the user's text, which the next run gets back.
  EXPECT_EQ(count(u"cancel (over 32767 elements)..."), 1);
  EXPECT_EQ(window.entry.text(),
            u"stopped: the result list holds at most 3 lines; 2 more are in "
            u"the log");
  EXPECT_FALSE(search.cancel().cancelled());
  EXPECT_EQ(
      fileContent(tmp.path() / "log.txt"),
      logOf({line('>', "a1"), line(' ', "a2"), line('>', "b1"), line(' ', "b2"), line(' ', "b3")}));

  // Without a log the lines past the list are lost, and the text says so; a folder that is
  // gone is named after it.
  search.sLogPath.clear();
  search.lListCap = 4;
  run({at(), at("gone")});
  EXPECT_EQ(window.lines().size(), 4u);
  EXPECT_EQ(window.entry.text(),
            u"stopped: the result list holds at most 4 lines; 1 more was "
            u"left out; folder not found: " +
                at("gone"));
  search.lListCap = 100;
  run({at()});
  EXPECT_EQ(window.entry.text(), u"");
}

// Folder entries that are not there to walk (gone, or a file) are named in the end text, and
// the other folders are still walked; so are the first few folders that could not be listed.
TEST_F(RunTest, MissingFoldersAreNamedAtTheEnd) {
  writePair();
  write("file", "not a folder");
  run({at("gone"), at(), at("file")});
  EXPECT_EQ(window.lines().size(), 2u);
  EXPECT_EQ(window.entry.text(), u"folders not found: " + at("gone") + u", " + at("file"));
}

TEST_F(RunTest, EventsAreProcessedWhileALargeFileIsRead) {
  const std::string content(2 << 20, 'z');
  write("a/x", content);
  write("a/y", content);
  platform.readDelay = std::chrono::milliseconds(100);
  bool duringRead = false;
  window.onEvents = [&] { duringRead = duringRead || platform.inSlowRead; };
  run({at("a")});
  EXPECT_TRUE(duringRead);
  EXPECT_EQ(window.lines(), (Lines{line(u'>', "a/x"), line(u' ', "a/y")}));
}

// While one size group is compared, the status counts the files it has got through, from the
// group's first index towards its last, so it moves between the per-file texts.
TEST_F(RunTest, ProgressMovesWhileAGroupIsCompared) {
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) write(name, std::string("1") + name);
  platform.readDelay = std::chrono::milliseconds(60);
  search.threads = 1;
  run({at()});
  std::vector<int> counts;
  for (const std::u16string& text : window.statusTexts) {
    if (!text.starts_with(u"comparing files (")) continue;
    ASSERT_TRUE(text.ends_with(u"/6)...")) << platform.toNarrow(text);  // the end marker
    counts.push_back(std::stoi(platform.toNarrow(text.substr(17))));
  }
  ASSERT_GE(counts.size(), 2u);
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_LT(counts.front(), counts.back());
  EXPECT_GE(counts.front(), 0);
  EXPECT_LE(counts.back(), 5);
}

// Parallel reads on a disk that seeks only add seeks: there, reads the page cache cannot serve
// take turns, while cached ones go to every worker; a count asked for holds for every read. The
// disk is asked about per root, never per file, and the lines are the same either way.
struct DiskCase {
  const char* name;
  bool rotational;
  FailingPlatform::Cache cache;
  unsigned asked;      // the context's thread count
  bool gated;          // reads that reach the disk take turns
  bool oneDiskReader;  // no two such reads at once
  std::size_t queries;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class DiskTest : public RunTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskTest, ReadsThatReachARotationalDiskTakeTurns) {
  const DiskCase& c = GetParam();
  for (const char* root : {"one", "two"}) {
    for (const char* name : {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}) {
      write(std::string(root) + name, std::string(root) + " " + name);
      write(std::string(root) + name + "copy", std::string(root) + " " + name);
    }
  }
  platform.rotational = c.rotational;
  platform.cache = c.cache;
  search.threads = c.asked;
  run({at("one"), at("two")});

  EXPECT_EQ(search.result().readsTookTurns(), c.gated);
  EXPECT_EQ(platform.diskQueries.size(), c.queries);
  if (c.oneDiskReader) {
    EXPECT_EQ(platform.mostDiskReadsAtOnce, 1);
  }
  // Sixteen pairs of one size: one size group with several runs.
  const Lines result = window.lines();
  EXPECT_EQ(result.size(), 32u);
  EXPECT_EQ(std::count_if(result.begin(), result.end(), [](const auto& l) { return l[0] == u'>'; }),
            16);
  EXPECT_EQ(search.threads, c.asked) << "the setting stays for the next run";
}

using Cache = FailingPlatform::Cache;
INSTANTIATE_TEST_SUITE_P(
    Cases, DiskTest,
    ::testing::Values(
        // The first rotational root settles it.
        DiskCase{"RotationalNotCachedOneDiskReader", true, Cache::kNone, 0, true, true, 1},
        DiskCase{"RotationalCachedAllWorkers", true, Cache::kAll, 0, true, false, 1},
        DiskCase{"RotationalSystemCache", true, Cache::kSystem, 0, true, false, 1},
        DiskCase{"OtherDisksUngated", false, Cache::kNone, 0, false, false, 2},
        DiskCase{"AskedCountWins", true, Cache::kNone, 4, false, false, 0},
        DiskCase{"AskedOneStaysOne", false, Cache::kSystem, 1, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The read policy changes how content is read, never what a run lists: the same lines with
// reads gated or not, cached or not, at any number of threads.
TEST_F(RunTest, TheReadPolicyChangesNoLine) {
  // Pairs of one size but other content, so that the runs of a group are ordered by MD5.
  for (int i = 0; i < 20; ++i) {
    const std::string body(static_cast<std::size_t>(100 + i % 4) * 1000,
                           static_cast<char>('a' + i));
    write("t/" + std::to_string(i), body);
    write("t/" + std::to_string(i) + "copy", body);
  }
  std::optional<Lines> first;
  for (const bool rotational : {false, true}) {
    for (const Cache cache : {Cache::kSystem, Cache::kAll, Cache::kNone}) {
      for (const unsigned threads : {0u, 1u, 2u, 16u}) {
        SCOPED_TRACE(std::to_string(rotational) + " " + std::to_string(static_cast<int>(cache)) +
                     " " + std::to_string(threads));
        platform.rotational = rotational;
        platform.cache = cache;
        search.threads = threads;
        run({at("t")});
        if (!first) first = window.lines();
        EXPECT_EQ(window.lines(), *first);
      }
    }
  }
  EXPECT_FALSE(first->empty());
}

TEST_F(RunTest, LiveLogKeepsEarlierLinesAndAMissingFolderLogsNothing) {
  writePair();
  write("log.txt", "earlier\r\n");
  search.sLogPath = at("log.txt");
  run({at(), u"-*log.txt"});
  run({at(), u"-*log.txt"});
  const std::string pair = logOf({line('>', "a"), line(' ', "b")});
  EXPECT_EQ(fileContent(tmp.path() / "log.txt"), "earlier\r\n" + pair + pair);

  search.sLogPath = at("nowhere/log.txt");
  run({at(), u"-*log.txt"});
  EXPECT_EQ(window.lines(), (Lines{line('>', "a"), line(' ', "b")}));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "nowhere"));
}

// The lines of a run as the engine hands them over: past the cap they are only counted, and
// the first of them stops the run once its size group is done.
TEST_F(RunTest, AFullListStopsTheRunAfterTheGroup) {
  search.lListCap = 2;
  window.enableButton(false);
  search.line(u'>', u"/1", 0);
  search.line(u' ', u"/2", 1);
  EXPECT_FALSE(search.cancel().cancelled());
  search.line(u' ', u"/3", 2);
  search.line(u' ', u"/4", 3);

  EXPECT_EQ(window.lines(), (Lines{u">/1", u" /2"}));
  EXPECT_TRUE(search.cancel().cancelled());
  EXPECT_FALSE(search.cancel().stopNow()) << "the group is finished";
  EXPECT_FALSE(window.btCancel.enabled());
  EXPECT_EQ(window.statusTexts,
            (std::vector<std::u16string>{u"cancel...", u"cancel (over 32767 elements)..."}));
  EXPECT_EQ(search.fullListText(),
            u"stopped: the result list holds at most 2 lines; 2 more were left out");
}

}  // namespace
}  // namespace twinnow::testing
