#include "search/collect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_fixture.h"
#include "util/utf8.h"

namespace twinnow::testing {
namespace {

// collectFile on entries made by hand, as the walker would hand them over.
class CollectTest : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    SearchState& s = ctx.state;
    s.aFiles.assign(8193, tFileRec{});
    s.aZeroFiles.assign(8193, tFileRec{});
    s.aInclude.clear();
    s.aInclude.append(u"*");
    s.aExclude.clear();
  }

  static tFindEntry file(std::u16string folder, std::u16string name, std::uint64_t size = 1,
                         FileIdentity folderId = {}) {
    tFindEntry e;
    e.lAttributes = kAttrNormal;
    e.lSizeLow = static_cast<std::uint32_t>(size);
    e.lSizeHigh = static_cast<std::uint32_t>(size >> 32);
    e.sFolder = std::move(folder);
    e.sName = std::move(name);
    e.folderId = folderId;
    return e;
  }
  void collect(const tFindEntry& e) { collectFile(ctx, e); }
};

TEST_F(CollectTest, RecordsEachPathOnceAndShowsTheLastIndex) {
  collect(file(u"/r/", u"A", 7));
  collect(file(u"/r/", u"a", 7));  // case significant: another file
  collect(file(u"/r/", u"A", 7));  // walked again
  tFindEntry folder = file(u"/r/", u"sub");
  folder.lAttributes = kAttrDirectory;
  collect(folder);

  ASSERT_EQ(ctx.state.nFiles, 1);
  EXPECT_EQ(ctx.state.aFiles[0].sPath, u"/r/A");
  EXPECT_EQ(ctx.state.aFiles[1].sPath, u"/r/a");
  EXPECT_EQ(ctx.state.aFiles[0].lSizeLow, 7u);
  EXPECT_TRUE(ctx.state.aFiles[0].sHash.empty());
  EXPECT_FALSE(isNewPath(ctx, u"/r/A"));
  EXPECT_TRUE(isNewPath(ctx, u"/r/sub"));
  EXPECT_EQ(window.statusTexts,
            (std::vector<std::u16string>{u"listing files (0)...", u"listing files (1)...",
                                         u"listing files (1)..."}));
}

TEST_F(CollectTest, FileOfFourGibibytesIsNotEmpty) {
  collect(file(u"/r/", u"huge", 0x100000000ull));
  ASSERT_EQ(ctx.state.nFiles, 0);
  EXPECT_EQ(ctx.state.aFiles[0].lSizeLow, 0u);
  EXPECT_EQ(ctx.state.aFiles[0].lSizeHigh, 1u);
}

TEST_F(CollectTest, ExcludedTextShowsTheLastIndexNotACount) {
  ctx.state.aExclude.append(u"*.tmp");
  collect(file(u"/r/", u"x.TMP"));
  collect(file(u"/r/", u"keep"));
  collect(file(u"/r/", u"y.tmp"));
  EXPECT_EQ(window.statusTexts,
            (std::vector<std::u16string>{u"exluded (-1)...", u"listing files (0)...",
                                         u"exluded (0)..."}));
  EXPECT_EQ(ctx.state.nFiles, 0);
}

TEST_F(CollectTest, ZeroByteFiles) {
  collect(file(u"/r/", u"e", 0));
  EXPECT_EQ(ctx.state.nZeroFiles, -1);
  EXPECT_TRUE(window.statusTexts.empty());

  ctx.state.bReportZero = true;
  collect(file(u"/r/", u"e", 0));
  collect(file(u"/r/", u"e", 0));  // no test against earlier records
  EXPECT_EQ(ctx.state.nZeroFiles, 1);
  EXPECT_EQ(ctx.state.nFiles, -1);
  EXPECT_TRUE(window.statusTexts.empty());
  ASSERT_EQ(window.output.listCount(), 2);
  EXPECT_EQ(window.output.text(1), u"0/r/e");
  EXPECT_EQ(window.output.itemData(1), 1);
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
  ASSERT_EQ(ctx.state.nFiles, 4);
  EXPECT_EQ(ctx.state.aFiles[1].sPath, u"/r/link/g");
  EXPECT_EQ(ctx.state.aFiles[2].sPath, u"/r/other/f");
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
  ASSERT_EQ(ctx.state.nFiles, 5999);
  EXPECT_FALSE(isNewPath(ctx, u"/r/17/2987"));
  EXPECT_TRUE(isNewPath(ctx, u"/link/17/2987"));
  EXPECT_FALSE(isNewPath(ctx, u"/plain/2999"));
}

TEST_F(CollectTest, CancelIgnoresEveryEntry) {
  ctx.state.bCancel = true;
  ctx.state.bReportZero = true;
  collect(file(u"/r/", u"a"));
  collect(file(u"/r/", u"e", 0));
  EXPECT_EQ(ctx.state.nFiles, -1);
  EXPECT_EQ(ctx.state.nZeroFiles, -1);
  EXPECT_TRUE(window.statusTexts.empty());
}

TEST(AppendRecordTest, TablesGrowByWholeStepsKeepingTheirContents) {
  RecordTable table(8193);
  std::int32_t last = -1;
  for (int i = 0; i < 8193; ++i) appendRecord(table, last, 8192, tFileRec{1, 0, u"p", {}, 0, {}});
  EXPECT_EQ(table.size(), 8193u);
  appendRecord(table, last, 8192, tFileRec{2, 0, u"q", {}, 0, {}});
  EXPECT_EQ(table.size(), 16385u);
  EXPECT_EQ(last, 8193);
  EXPECT_EQ(table[8192].sPath, u"p");
  EXPECT_EQ(table[8193].sPath, u"q");
  EXPECT_TRUE(table[8194].sPath.empty());
}

}  // namespace
}  // namespace twinnow::testing
