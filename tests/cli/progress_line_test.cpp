#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/hash.h"

namespace twinnow {
namespace {

class ProgressLineTest : public ::testing::Test {
 protected:
  ProgressLineTest() {
    // Three files found, one of them of 3 MiB, and a zero-byte one.
    RunTables tables;
    tables.files = {record(10), record(10), record(3 << 20)};
    tables.lastFile = 2;
    tables.emptyFiles = {record(0)};
    tables.lastEmpty = 0;
    result = SearchResult(std::move(tables));
  }
  static FileRecord record(std::uint32_t size) {
    FileRecord file;
    file.size = size;
    return file;
  }
  ProgressLine make(bool fast, unsigned columns = 0) {
    ProgressLine line([this](std::string_view bytes) { written += bytes; }, fast, 100.0,
                      [columns] { return columns; });
    line.attach(result, kGranularity);
    return line;
  }

  static constexpr std::uint32_t kGranularity = 65536;
  SearchResult result;
  std::string written;
};

TEST_F(ProgressLineTest, ShowsPhaseFilesBytesAndTimeInPlace) {
  ProgressLine line = make(false);
  line.update(u"listing files (2)...", 100.0, false);
  line.update(u"sort by size...", 100.1, false);
  line.update(u"comparing (0/3)...", 100.1, false);
  line.update(u"hashing (2/3)...", 100.1, false);
  line.update(u"hashing (2/3)...", 165.0, false);  // the same file again: counted once
  line.update(u"hashing (0/3)...", 3700.0, false);

  EXPECT_EQ(written,
            "\rlisting: 4 files found, 0 B compared, 0:00"
            "\rsorting: 4 files found, 0 B compared, 0:00"
            "\rcomparing: 4 files found, 0 B compared, 0:00"
            "\rcomparing: 4 files found, 3.0 MiB compared, 1:05"
            "\rcomparing: 4 files found, 3.0 MiB compared, 1:00:00");
}

TEST_F(ProgressLineTest, StopBlanksTheLineForGood) {
  ProgressLine line = make(false);
  line.update(u"sort by size...", 100.0, false);
  written.clear();
  line.stop();
  line.update(u"comparing (0/3)...", 101.0, true);
  line.clear();
  line.stop();
  EXPECT_EQ(written, std::string("\r").append(42, ' ').append("\r"));
}

// The line stays one column short of the terminal's width, so it never wraps; a wide
// character's bytes are not split.
TEST_F(ProgressLineTest, IsCutToTheTerminalWidth) {
  struct Case {
    unsigned columns;
    std::u16string status;
    std::string drawn;
  };
  const Case cases[] = {
      {0, u"sort by size...", "\rsorting: 4 files found, 0 B compared, 0:00"},
      {80, u"sort by size...", "\rsorting: 4 files found, 0 B compared, 0:00"},
      {43, u"sort by size...", "\rsorting: 4 files found, 0 B compared, 0:00"},
      {42, u"sort by size...", "\rsorting: 4 files found, 0 B compared, 0:0"},
      {12, u"sort by size...", "\rsorting: 4 "},
      {7, u"\u00e9t\u00e9 \u2192 x", "\r\u00e9t\u00e9 \u2192 "},
      {1, u"sort by size...", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    written.clear();
    ProgressLine line = make(false, c.columns);
    line.update(c.status, 100.0, true);
    EXPECT_EQ(written, c.drawn);
  }
}

// Padding counts columns, not bytes.
TEST_F(ProgressLineTest, ShorterLinePadsOverTheLongerOneItFollows) {
  ProgressLine line = make(false);
  line.update(u"sort by size...", 100.0, true);
  line.update(u"\u00e9", 100.0, true);  // 2 bytes, 1 column
  EXPECT_EQ(written,
            "\rsorting: 4 files found, 0 B compared, 0:00"
            "\r\u00e9: 4 files found, 0 B compared, 0:00      ");
}

TEST_F(ProgressLineTest, RedrawsAtItsPaceUnlessToldNow) {
  ProgressLine line = make(false);
  line.update(u"listing files (0)...", 100.0, false);
  line.update(u"listing files (1)...", 100.1, false);
  line.update(u"listing files (2)...", 100.0 + ProgressLine::kRedrawSeconds, false);
  line.update(u"cancel...", 100.3, true);
  EXPECT_EQ(written,
            "\rlisting: 4 files found, 0 B compared, 0:00"
            "\rlisting: 4 files found, 0 B compared, 0:00"
            "\rcancel...: 4 files found, 0 B compared, 0:00");
}

TEST_F(ProgressLineTest, FastModeCountsTheBytesFastHashingReads) {
  ProgressLine line = make(true);
  line.update(u"hashing (2/3)...", 100.0, false);
  line.update(u"hashing (0/3)...", 100.0, true);
  const std::uint64_t expected = fastHashedLength(3 << 20, kFastChunkLength, kGranularity);
  ASSERT_LT(expected, std::uint64_t{3} << 20);
  EXPECT_NE(written.find(ProgressLine::text("comparing", 0, expected, 0)), std::string::npos)
      << written;
}

TEST_F(ProgressLineTest, ClearBlanksTheLineAndTheNextUpdateDrawsIt) {
  ProgressLine line = make(false);
  line.update(u"sort by size...", 100.0, false);
  written.clear();
  line.clear();
  line.clear();
  EXPECT_EQ(written, std::string("\r").append(42, ' ').append("\r"));
  written.clear();
  line.update(u"sort by size...", 100.01, false);
  EXPECT_EQ(written, "\rsorting: 4 files found, 0 B compared, 0:00");
}

TEST(ProgressTextTest, ByteUnits) {
  EXPECT_EQ(ProgressLine::text("p", 1, 1023, 59.9), "p: 1 files found, 1023 B compared, 0:59");
  EXPECT_EQ(ProgressLine::text("p", 1, 1536, 60), "p: 1 files found, 1.5 KiB compared, 1:00");
  EXPECT_EQ(ProgressLine::text("p", 1, std::uint64_t{5} << 40, 0),
            "p: 1 files found, 5.0 TiB compared, 0:00");
}

}  // namespace
}  // namespace twinnow
