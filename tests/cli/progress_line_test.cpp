/*
 * Feeds a ProgressLine made-up statuses and clock times and compares the exact bytes it writes, so
 * neither a terminal nor waiting is needed. make() starts the clock at 100 s, attaches the shared
 * result and gathers the output in written, which a test clears to look at one step alone. The
 * line remembers its last draw and the bytes counted, so the order of updates matters.
 */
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
    // Index of the last file, not a count: 2 here and lastEmpty 0 give the 3 + 1 = 4 files the
    // drawn lines show, whatever number the status holds.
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
  // Times passed to update() count from the 100.0 given here: 165.0 is drawn as 1:05, 3700.0 as
  // 1:00:00. With columns 0 the line is drawn in full.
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
  // Hashing is shown under the same word as comparing, so this update, 0 s after the last draw,
  // writes nothing; a new word is drawn at once. Its file, files[2], is counted all the same.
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

// The line stays one column short of the terminal's width, so it never wraps; below 60 columns
// shorter words keep the time in sight, and only what is narrower still is cut, a wide
// character's bytes not split.
TEST_F(ProgressLineTest, FitsTheTerminalWidth) {
  struct Case {
    unsigned columns;
    std::u16string status;
    std::string drawn;
  };
  // One column stays free: 28 columns leave 27, just what the line with shorter words takes; 27
  // leave 26, so the file count goes too. At 12 the remaining 16 columns are cut to 11, and at 1
  // only the return is left. Width 0 sets no limit.
  const Case cases[] = {
      {0, u"sort by size...", "\rsorting: 4 files found, 0 B compared, 0:00"},
      {80, u"sort by size...", "\rsorting: 4 files found, 0 B compared, 0:00"},
      {60, u"sort by size...", "\rsorting: 4 files found, 0 B compared, 0:00"},
      {59, u"sort by size...", "\rsorting: 4 files, 0 B, 0:00"},
      {28, u"sort by size...", "\rsorting: 4 files, 0 B, 0:00"},
      {27, u"sort by size...", "\rsorting 0 B 0:00"},
      {12, u"sort by size...", "\rsorting 0 B"},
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

// A terminal made narrower: the spaces over the longer line end at the new row's end rather
// than wrapping onto a row of their own, and so does the blank.
TEST_F(ProgressLineTest, NarrowedTerminalGetsNoWrappedRow) {
  unsigned columns = 80;
  ProgressLine line([this](std::string_view bytes) { written += bytes; }, false, 100.0,
                    [&columns] { return columns; });
  line.attach(result, kGranularity);
  line.update(u"sort by size...", 100.0, true);
  columns = 30;
  written.clear();
  // 30 columns leave 29: the shorter line takes 27, so 2 spaces follow, not the 15 that would
  // cover all 42 columns drawn before.
  line.update(u"sort by size...", 100.0, true);
  EXPECT_EQ(written, "\rsorting: 4 files, 0 B, 0:00  ");
  columns = 20;
  written.clear();
  line.clear();
  EXPECT_EQ(written, std::string("\r").append(19, ' ').append("\r"));
}

// A size group of large files: the bytes compared move while it is compared, by the share of
// its reads done, never back, and count on from there as its files are hashed.
TEST_F(ProgressLineTest, BytesMoveWithinALargeGroup) {
  const auto withFirstSize = [&](std::uint32_t first) {
    RunTables tables;
    tables.files = {record(first), record(4 << 20), record(4 << 20), record(4 << 20),
                    record(4 << 20)};
    tables.lastFile = 4;
    result = SearchResult(std::move(tables));
  };
  withFirstSize(10);
  ProgressLine line = make(false);
  const auto shown = [&](const std::u16string& status) {
    written.clear();
    line.update(status, 100.0, true);
    const std::size_t from = written.find("found, ") + 7;
    return written.substr(from, written.find(" compared") - from);
  };
  const std::u16string comparing = u"comparing files (1/4)...";
  EXPECT_EQ(shown(comparing), "0 B");
  // The index names a file of the group, files 1 to 4 with 4 * 4 MiB = 16 MiB: 0.125 of it is 2.0
  // MiB, 0.75 is 12.0. The later 0.5 would be 8.0, so the figure stays.
  line.comparing(1, 0.125);
  EXPECT_EQ(shown(comparing), "2.0 MiB");
  line.comparing(3, 0.75);
  EXPECT_EQ(shown(comparing), "12.0 MiB");
  line.comparing(2, 0.5);
  EXPECT_EQ(shown(comparing), "12.0 MiB");
  // A hashed file shows from the update after the one that names it: at (4/4) three files make 12
  // MiB, no more than the share already shown, and the next status brings 16.0.
  for (const std::u16string status :
       {u"hashing (1/4)...", u"hashing (2/4)...", u"hashing (3/4)...", u"hashing (4/4)..."}) {
    EXPECT_EQ(shown(status), "12.0 MiB");
  }
  EXPECT_EQ(shown(u"comparing (0/4)..."), "16.0 MiB");
  // The next group counts from there.
  withFirstSize(1 << 20);
  line.comparing(0, 0.0);
  EXPECT_EQ(shown(comparing), "16.0 MiB");
}

// Padding counts columns, not bytes.
TEST_F(ProgressLineTest, ShorterLinePadsOverTheLongerOneItFollows) {
  ProgressLine line = make(false);
  line.update(u"sort by size...", 100.0, true);
  // One column for the word instead of 7 leaves 6 spaces to write; counting bytes would give 5.
  line.update(u"\u00e9", 100.0, true);  // 2 bytes, 1 column
  EXPECT_EQ(written,
            "\rsorting: 4 files found, 0 B compared, 0:00"
            "\r\u00e9: 4 files found, 0 B compared, 0:00      ");
}

TEST_F(ProgressLineTest, RedrawsAtItsPaceUnlessToldNow) {
  ProgressLine line = make(false);
  line.update(u"listing files (0)...", 100.0, false);
  line.update(u"listing files (1)...", 100.1, false);
  // Exactly kRedrawSeconds after the last draw is late enough.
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
  // Nothing is left to blank, so the second call writes nothing. Clearing also lifts the pace: the
  // update 0.01 s after the last draw is written.
  line.clear();
  EXPECT_EQ(written, std::string("\r").append(42, ' ').append("\r"));
  written.clear();
  line.update(u"sort by size...", 100.01, false);
  EXPECT_EQ(written, "\rsorting: 4 files found, 0 B compared, 0:00");
}

TEST(ProgressTextTest, ByteUnits) {
  // Seconds are cut, not rounded: 59.9 is 0:59. Plain bytes have no decimal, larger units have
  // one.
  EXPECT_EQ(ProgressLine::text("p", 1, 1023, 59.9), "p: 1 files found, 1023 B compared, 0:59");
  EXPECT_EQ(ProgressLine::text("p", 1, 1536, 60), "p: 1 files found, 1.5 KiB compared, 1:00");
  EXPECT_EQ(ProgressLine::text("p", 1, std::uint64_t{5} << 40, 0),
            "p: 1 files found, 5.0 TiB compared, 0:00");
}

}  // namespace
}  // namespace twinnow
