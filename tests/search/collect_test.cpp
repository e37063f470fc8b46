#include "search/collect.h"

#include <gtest/gtest.h>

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
  SearchContext ctx{fs, md5, request, observer, filled};
};

TEST_F(CollectTest, RecordsEachPathOnceAndShowsTheLastIndex) {
  collect(file(u"/r/", u"A", 7));
  collect(file(u"/r/", u"a", 7));  // case significant: another file
  collect(file(u"/r/", u"A", 7));  // walked again
  WalkEntry folder = file(u"/r/", u"sub");
  folder.attributes = kAttrDirectory;
  collect(folder);

  ASSERT_EQ(filled.lastFile, 1);
  EXPECT_EQ(filled.files[0].path, u"/r/A");
  EXPECT_EQ(filled.files[1].path, u"/r/a");
  EXPECT_EQ(filled.files[0].size, 7u);
  EXPECT_TRUE(filled.files[0].hash.empty());
  EXPECT_FALSE(isNewPath(ctx, u"/r/A"));
  EXPECT_TRUE(isNewPath(ctx, u"/r/sub"));
  EXPECT_EQ(observer.statuses,
            (std::vector<std::u16string>{u"listing files (0)...", u"listing files (1)...",
                                         u"listing files (1)..."}));
}

TEST_F(CollectTest, FileOfFourGibibytesIsNotEmpty) {
  collect(file(u"/r/", u"huge", 0x100000000ull));
  ASSERT_EQ(filled.lastFile, 0);
  EXPECT_EQ(filled.files[0].size, 0x100000000ull);
}

TEST_F(CollectTest, ExcludedTextShowsTheLastIndexNotACount) {
  request.exclude.push_back(u"*.tmp");
  collect(file(u"/r/", u"x.TMP"));
  collect(file(u"/r/", u"keep"));
  collect(file(u"/r/", u"y.tmp"));
  EXPECT_EQ(observer.statuses,
            (std::vector<std::u16string>{u"exluded (-1)...", u"listing files (0)...",
                                         u"exluded (0)..."}));
  EXPECT_EQ(filled.lastFile, 0);
}

TEST_F(CollectTest, ZeroByteFiles) {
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
      const std::u16string through = round == 0 ? u"/r/" : u"/link/";
      collect(file(through + name(i % 30) + u"/", name(i), 5, folder));
      collect(file(u"/plain/", name(i), 5));  // identity unknown: by path
    }
  }
  ASSERT_EQ(filled.lastFile, 5999);
  EXPECT_FALSE(isNewPath(ctx, u"/r/17/2987"));
  EXPECT_TRUE(isNewPath(ctx, u"/link/17/2987"));
  EXPECT_FALSE(isNewPath(ctx, u"/plain/2999"));
}

TEST_F(CollectTest, CancelIgnoresEveryEntry) {
  cancel.cancel();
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
  for (int i = 0; i < 8193; ++i) appendRecord(table, last, 8192, FileRecord{1, u"p", {}, 0, {}});
  EXPECT_EQ(table.size(), 8193u);
  appendRecord(table, last, 8192, FileRecord{2, u"q", {}, 0, {}});
  EXPECT_EQ(table.size(), 16385u);
  EXPECT_EQ(last, 8193);
  EXPECT_EQ(table[8192].path, u"p");
  EXPECT_EQ(table[8193].path, u"q");
  EXPECT_TRUE(table[8194].path.empty());
}

}  // namespace
}  // namespace twinnow::testing
