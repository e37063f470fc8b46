/*
 * Checks how walked entries become records: which are kept, which table they land in and what the
 * observer is told. Most tests hand made-up entries to collectFile through one context and then
 * read the tables, whose last indexes start at -1 while nothing is recorded. The context also
 * remembers what it has recorded, so the order of entries within a test matters. One test runs a
 * whole search over real files, and the last one exercises the growth of a table by itself.
 */
#include "search/collect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "search/search.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// collectFile on entries made by hand, as the walker would hand them over.
class CollectTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    filled.files.assign(8193, FileRecord{});
    filled.emptyFiles.assign(8193, FileRecord{});
    request.include = {u"*"};
    request.reportEmpty = false;
  }

  // Without a folder id the entry's identity is unknown, and repeats are recognised by path alone.
  static WalkEntry file(std::u16string folder, std::u16string name, std::uint64_t size = 1,
                        FileIdentity folderId = {}) {
    WalkEntry e;
    e.attributes = kAttrNormal;
    e.size = size;
    e.folder = std::move(folder);
    e.name = std::move(name);
    e.folderId = folderId;
    return e;
  }
  void collect(const WalkEntry& e) { collectFile(ctx, e); }

  RunTables filled;
  // Declared after filled, which it is built from. It is constructed before SetUp runs, yet sees
  // what SetUp and the tests later change in request and filled, because it works on those same
  // objects.
  SearchContext ctx{fs, md5, request, observer, filled};
};

TEST_F(CollectTest, RecordsEachPathOnceAndShowsTheLastIndex) {
  collect(file(u"/r/", u"A", 7));
  collect(file(u"/r/", u"a", 7));  // case significant: another file
  collect(file(u"/r/", u"A", 7));  // walked again
  WalkEntry folder = file(u"/r/", u"sub");
  folder.attributes = kAttrDirectory;
  collect(folder);

  // Index 1 means two records: the repeated "/r/A" and the folder added none.
  ASSERT_EQ(filled.lastFile, 1);
  EXPECT_EQ(filled.files[0].path, u"/r/A");
  EXPECT_EQ(filled.files[1].path, u"/r/a");
  EXPECT_EQ(filled.files[0].size, 7u);
  EXPECT_TRUE(filled.files[0].hash.empty());
  EXPECT_FALSE(isNewPath(ctx, u"/r/A"));
  EXPECT_TRUE(isNewPath(ctx, u"/r/sub"));
  // Four entries give three texts, and the last repeats (1) because the index did not move.
  EXPECT_EQ(observer.statuses,
            (std::vector<std::u16string>{u"listing files (0)...", u"listing files (1)...",
                                         u"listing files (1)..."}));
}

TEST_F(CollectTest, FileOfFourGibibytesIsNotEmpty) {
  // 2^32 has 32 zero low bits, so a size cut to 32 bits would read as 0 and the file would go
  // unrecorded, as reportEmpty is off.
  collect(file(u"/r/", u"huge", 0x100000000ull));
  ASSERT_EQ(filled.lastFile, 0);
  EXPECT_EQ(filled.files[0].size, 0x100000000ull);
}

TEST_F(CollectTest, ExcludedTextShowsTheLastIndexNotACount) {
  // The pattern also catches "x.TMP": masks ignore case, although recorded paths are case
  // significant.
  request.exclude.push_back(u"*.tmp");
  collect(file(u"/r/", u"x.TMP"));
  collect(file(u"/r/", u"keep"));
  collect(file(u"/r/", u"y.tmp"));
  // The number is lastFile: -1 before anything is recorded, then 0 once "keep" is in, however many
  // files were excluded.
  EXPECT_EQ(observer.statuses,
            (std::vector<std::u16string>{u"exluded (-1)...", u"listing files (0)...",
                                         u"exluded (0)..."}));
  EXPECT_EQ(filled.lastFile, 0);
}

TEST_F(CollectTest, ZeroByteFiles) {
  // With reportEmpty off a zero-byte file leaves no trace, neither a record nor a status text.
  collect(file(u"/r/", u"e", 0));
  EXPECT_EQ(filled.lastEmpty, -1);
  EXPECT_TRUE(observer.statuses.empty());

  request.reportEmpty = true;
  collect(file(u"/r/", u"e", 0));
  collect(file(u"/r/", u"e", 0));  // no test against earlier records
  EXPECT_EQ(filled.lastEmpty, 1);
  EXPECT_EQ(filled.lastFile, -1);
  EXPECT_TRUE(observer.statuses.empty());
  ASSERT_EQ(observer.lines.size(), 2u);
  // The line is the mark "0" followed directly by the path, and its index is that of the record in
  // emptyFiles.
  EXPECT_EQ(observer.lines[1], u"0/r/e");
  EXPECT_EQ(observer.indices[1], 1);
}

TEST_F(CollectTest, SameEntryThroughAnotherPathIsRecordedOnce) {
  const FileIdentity real{1, 42, true};
  const FileIdentity other{1, 43, true};
  collect(file(u"/r/real/", u"f", 5, real));
  collect(file(u"/r/link/", u"f", 5, real));    // the same entry
  collect(file(u"/r/link/", u"g", 5, real));    // another entry of that folder
  collect(file(u"/r/other/", u"f", 5, other));  // same name, other folder
  collect(file(u"/r/x/", u"f", 5));             // identity unknown: by path
  collect(file(u"/r/y/", u"f", 5));
  collect(file(u"/r/x/", u"f", 5));
  // Five records remain: real/f, link/g, other/f, x/f and y/f. A known folder identity together
  // with the name decides, so link/f repeats real/f, while the second x/f is dropped by its path.
  ASSERT_EQ(filled.lastFile, 4);
  EXPECT_EQ(filled.files[1].path, u"/r/link/g");
  EXPECT_EQ(filled.files[2].path, u"/r/other/f");
}

// Enough files that both indexes grow several times, and rehash what they hold.
TEST_F(CollectTest, ManyFilesAreEachRecordedOnceWalkedAgainAnyWay) {
  const auto name = [](int i) { return u16(std::to_string(i)); };
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i) {
      const FileIdentity folder{1, static_cast<std::uint64_t>(i % 30), true};
      // The second round reaches the same folder identities through another path, so only the
      // identity index can recognise these files.
      const std::u16string through = round == 0 ? u"/r/" : u"/link/";
      collect(file(through + name(i % 30) + u"/", name(i), 5, folder));
      collect(file(u"/plain/", name(i), 5));  // identity unknown: by path
    }
  }
  // 3000 files of each kind make 6000 records, all from the first round.
  ASSERT_EQ(filled.lastFile, 5999);
  EXPECT_FALSE(isNewPath(ctx, u"/r/17/2987"));
  // 2987 % 30 is 17, so this file was walked in round two, but a file dropped by identity does not
  // have its second path recorded.
  EXPECT_TRUE(isNewPath(ctx, u"/link/17/2987"));
  EXPECT_FALSE(isNewPath(ctx, u"/plain/2999"));
}

// The bounds hold both ends, zero-byte files too; what falls outside counts as passed over.
TEST_F(CollectTest, SizeBoundsKeepOnlyFilesWithinThemBothEndsIncluded) {
  constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t min;
    std::uint64_t max;
    std::vector<std::u16string> kept;
  };
  // Sizes in the names.
  const std::vector<std::uint64_t> sizes = {0, 1, 1023, 1024, 1025, std::uint64_t{1} << 40};
  const Case cases[] = {
      {0, kNone, {u"0", u"1", u"1023", u"1024", u"1025", u"1099511627776"}},
      {1, kNone, {u"1", u"1023", u"1024", u"1025", u"1099511627776"}},
      {1024, kNone, {u"1024", u"1025", u"1099511627776"}},
      {0, 1024, {u"0", u"1", u"1023", u"1024"}},
      {1024, 1024, {u"1024"}},
      {1025, std::uint64_t{1} << 40, {u"1025", u"1099511627776"}},
  };
  // Needed so that a kept zero-byte file shows up in emptyFiles and can be told from one the
  // bounds exclude.
  request.reportEmpty = true;
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
    // A folder of its own each round: the paths recorded before stay known to the context.
    const std::u16string folder = u"/r" + u16(std::to_string(round++)) + u"/";
    // Assigning into the same object resets the last indexes to -1 while ctx keeps working on it.
    // Eight slots are enough for the six sizes.
    filled = RunTables{};
    filled.files.assign(8, FileRecord{});
    filled.emptyFiles.assign(8, FileRecord{});
    observer.statuses.clear();
    request.minSize = c.min;
    request.maxSize = c.max;
    for (const std::uint64_t size : sizes) collect(file(folder, u16(std::to_string(size)), size));
    std::vector<std::u16string> kept;
    // The zero-byte table is read first, which matches the ascending order of the expected names.
    for (std::int32_t k = 0; k <= filled.lastEmpty; ++k) {
      kept.push_back(filled.emptyFiles[k].path.text().substr(folder.size()));
    }
    for (std::int32_t k = 0; k <= filled.lastFile; ++k) {
      kept.push_back(filled.files[k].path.text().substr(folder.size()));
    }
    EXPECT_EQ(kept, c.kept);
    const auto excluded =
        std::count_if(observer.statuses.begin(), observer.statuses.end(),
                      [](const std::u16string& s) { return s.starts_with(u"ex"); });
    // Each file left out gives one "exluded" text. With bounds 1024 to 1024 one of six is kept, so
    // five are expected, the zero-byte file among them.
    EXPECT_EQ(static_cast<std::size_t>(excluded), sizes.size() - c.kept.size());
  }
}

// A file its size leaves out is never opened: here opening each would fail and show it "x".
TEST_F(CollectTest, FilesOutsideTheSizeBoundsAreNeverOpened) {
  write("a/small1", "ab");
  write("b/small2", "ab");
  write("a/big1", std::string(5000, 'b'));
  write("b/big2", std::string(5000, 'b'));
  write("a/mid1", std::string(100, 'm'));
  write("b/mid2", std::string(100, 'm'));
  // The small and big files come in pairs of equal size, which a search without bounds would have
  // to open to compare.
  for (const char* name : {"a/small1", "b/small2", "a/big1", "b/big2"}) platform.failOpen(at(name));
  request.reportEmpty = true;
  // Bounds 3 and 4999 lie just inside the sizes 2 and 5000, leaving only the 100-byte pair.
  request.minSize = 3;
  request.maxSize = 4999;
  run({at("a"), at("b")});
  EXPECT_EQ(observer.lines,
            (std::vector<std::u16string>{line(u'>', "a/mid1"), line(u' ', "b/mid2")}));
  EXPECT_EQ(platform.failedOpens, 0);
}

TEST_F(CollectTest, CancelIgnoresEveryEntry) {
  cancel.cancel();
  // Turned on so that the zero-byte entry would be recorded if the cancel were not honoured.
  request.reportEmpty = true;
  collect(file(u"/r/", u"a"));
  collect(file(u"/r/", u"e", 0));
  EXPECT_EQ(filled.lastFile, -1);
  EXPECT_EQ(filled.lastEmpty, -1);
  EXPECT_TRUE(observer.statuses.empty());
}

TEST(AppendRecordTest, TablesGrowByWholeStepsKeepingTheirContents) {
  RecordTable table(8193);
  std::int32_t last = -1;
  // These fill indexes 0 to 8192 exactly, so the table has no reason to grow yet.
  for (int i = 0; i < 8193; ++i) appendRecord(table, last, 8192, FileRecord{1, u"p", {}, 0, {}});
  EXPECT_EQ(table.size(), 8193u);
  appendRecord(table, last, 8192, FileRecord{2, u"q", {}, 0, {}});
  // Index 8193 no longer fits, so one step is added: 8193 + 8192 = 16385. Slots past the new last
  // index hold blank records.
  EXPECT_EQ(table.size(), 16385u);
  EXPECT_EQ(last, 8193);
  EXPECT_EQ(table[8192].path, u"p");
  EXPECT_EQ(table[8193].path, u"q");
  EXPECT_TRUE(table[8194].path.empty());
}

}  // namespace
}  // namespace twinnow::testing
