// The scanner's output formats and its progress line, through runScan on a scripted Windows
// machine: a set of two copies, a file that cannot be read ("x") and a zero-byte file ("0").
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli/scan.h"
#include "cli/scan_options.h"
#include "support/content_digest.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

using testing::FakePlatform;
using testing::TempDir;

// A literal's bytes, NULs included.
template <std::size_t N>
std::string withNuls(const char (&text)[N]) {
  return std::string(text, N - 1);
}

struct FormatCase {
  const char* name;
  std::vector<std::string> options;
  std::string expected;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ScriptedScan {
 protected:
  ScriptedScan() {
    testing::addDigestModule(platform);
    platform.addFile(u"C:\\t\\a\\keep.txt", "same");
    platform.addFile(u"C:\\t\\b\\copy.txt", "same");
    platform.addFile(u"C:\\t\\b\\bad \"1\".txt", "same");
    platform.setError(u"C:\\t\\b\\bad \"1\".txt", 5);
    platform.addFile(u"C:\\t\\b\\other.txt", "diff");
    platform.addFile(u"C:\\t\\b\\empty.bin", "");
  }

  FakePlatform platform;
};

class ScanFormatTest : public ScriptedScan, public ::testing::TestWithParam<FormatCase> {};

TEST_P(ScanFormatTest, Writes) {
  const FormatCase& c = GetParam();
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--quiet", "C:\\t\\a", "C:\\t\\b"});
  const ParsedArguments parsed = parseScanArguments(args);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  // Files of a fresh folder rather than std::tmpfile: the Windows runtime names its temporary
  // files from a counter per process, so test programs running at once can collide.
  const TempDir dir;
  std::FILE* out = std::fopen((dir.path() / "out").string().c_str(), "w+b");
  std::FILE* err = std::fopen((dir.path() / "err").string().c_str(), "w+b");
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);

  const int status = runScan(parsed.options, platform, nullptr, out, err, {}, [] { return false; });

  EXPECT_EQ(status, kExitDone) << testing::streamContent(err);
  EXPECT_EQ(testing::streamContent(out), c.expected);
  std::fclose(out);
  std::fclose(err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFormatTest,
    ::testing::Values(
        FormatCase{"Lines",
                   {},
                   "0c:\\t\\b\\empty.bin\n"
                   "xc:\\t\\b\\bad \"1\".txt\n"
                   ">c:\\t\\a\\keep.txt\n"
                   " c:\\t\\b\\copy.txt\n"},
        FormatCase{"LinesNullEnded",
                   {"-0"},
                   withNuls("0c:\\t\\b\\empty.bin\0xc:\\t\\b\\bad \"1\".txt\0"
                            ">c:\\t\\a\\keep.txt\0 c:\\t\\b\\copy.txt\0")},
        FormatCase{"Fdupes", {"--format=fdupes"}, "c:\\t\\a\\keep.txt\nc:\\t\\b\\copy.txt\n\n"},
        FormatCase{"FdupesNullEnded",
                   {"--format", "fdupes", "--null"},
                   withNuls("c:\\t\\a\\keep.txt\0c:\\t\\b\\copy.txt\0\0")},
        FormatCase{"Json",
                   {"--format=json"},
                   "{\"version\":1,\"sets\":[\n"
                   "{\"size\":4,\"keep\":{\"path\":\"c:\\\\t\\\\a\\\\keep.txt\"},"
                   "\"duplicates\":[{\"path\":\"c:\\\\t\\\\b\\\\copy.txt\"}]}\n"
                   "],\n"
                   "\"unreadable\":[{\"path\":\"c:\\\\t\\\\b\\\\bad \\\"1\\\".txt\"}],\n"
                   "\"empty\":[{\"path\":\"c:\\\\t\\\\b\\\\empty.bin\"}],\n"
                   "\"summary\":{\"sets\":1,\"duplicates\":1,\"bytes\":4}}\n"},
        FormatCase{"JsonWithoutZero",
                   {"--format=json", "--no-zero", "--format=json"},
                   "{\"version\":1,\"sets\":[\n"
                   "{\"size\":4,\"keep\":{\"path\":\"c:\\\\t\\\\a\\\\keep.txt\"},"
                   "\"duplicates\":[{\"path\":\"c:\\\\t\\\\b\\\\copy.txt\"}]}\n"
                   "],\n"
                   "\"unreadable\":[{\"path\":\"c:\\\\t\\\\b\\\\bad \\\"1\\\".txt\"}],\n"
                   "\"empty\":[],\n"
                   "\"summary\":{\"sets\":1,\"duplicates\":1,\"bytes\":4}}\n"},
        FormatCase{"Csv",
                   {"--format=csv"},
                   "set,size,marker,path\r\n"
                   "1,4,>,c:\\t\\a\\keep.txt\r\n"
                   "1,4, ,c:\\t\\b\\copy.txt\r\n"
                   ",4,x,\"c:\\t\\b\\bad \"\"1\"\".txt\"\r\n"
                   ",0,0,c:\\t\\b\\empty.bin\r\n"},
        FormatCase{"SummaryOnly", {"-m"}, "1 set, 1 duplicate, 4 bytes in duplicates\n"},
        FormatCase{"SummaryOnlyJson",
                   {"--summary", "--format=json"},
                   "{\"version\":1,\"summary\":{\"sets\":1,\"duplicates\":1,\"bytes\":4}}\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Standard output on a terminal: fdupes and csv quote a name that a terminal would act on, as
// lines always do, unless told not to.
class ScanToTerminalTest : public ScriptedScan, public ::testing::Test {
 protected:
  std::string written(std::vector<std::string> args) {
    platform.addFile(u"C:\\q\\a\x1b[m", "twin");
    platform.addFile(u"C:\\q\\b", "twin");
    args.insert(args.end(), {"--quiet", "--no-zero", "C:\\q"});
    const ParsedArguments parsed = parseScanArguments(args);
    if (!parsed.ok) return parsed.error;
    const TempDir dir;
    std::FILE* out = std::fopen((dir.path() / "out").string().c_str(), "w+b");
    std::FILE* err = std::fopen((dir.path() / "err").string().c_str(), "w+b");
    if (out == nullptr || err == nullptr) return "no file";
    TerminalStreams terminals;
    terminals.outTerminal = true;
    runScan(parsed.options, platform, nullptr, out, err, terminals, [] { return false; });
    const std::string text = testing::streamContent(out);
    std::fclose(out);
    std::fclose(err);
    return text;
  }
};

TEST_F(ScanToTerminalTest, QuotesUnlessToldNot) {
  EXPECT_EQ(written({"--format=fdupes"}), "'c:\\q\\a'$'\\033''[m'\nc:\\q\\b\n\n");
  EXPECT_EQ(written({"--format=fdupes", "--quoting=literal"}), "c:\\q\\a\x1b[m\nc:\\q\\b\n\n");
  EXPECT_EQ(written({"--format=csv"}),
            "set,size,marker,path\r\n1,4,>,'c:\\q\\a'$'\\033''[m'\r\n1,4, ,c:\\q\\b\r\n");
  EXPECT_EQ(written({}), ">'c:\\q\\a'$'\\033''[m'\n c:\\q\\b\n");
}

class ScanProgressTest : public ScriptedScan, public ::testing::Test {
 protected:
  // What a terminal shows when results and progress reach it in the order written: both
  // streams go to one file.
  std::string shown(TerminalStreams::Out out) {
    const ParsedArguments parsed = parseScanArguments({"C:\\t\\a", "C:\\t\\b"});
    const TempDir dir;
    std::FILE* screen = std::fopen((dir.path() / "screen").string().c_str(), "w+b");
    if (screen == nullptr) return "no file";
    TerminalStreams terminals;
    terminals.err = true;
    terminals.out = out;
    // Unbuffered, so that the file holds the bytes in the order they were written.
    std::setvbuf(screen, nullptr, _IONBF, 0);
    runScan(parsed.options, platform, nullptr, screen, screen, terminals, [] { return false; });
    const std::string text = testing::streamContent(screen);
    std::fclose(screen);
    return text;
  }
};

// The rows a terminal shows for `bytes`: a carriage return goes back to the row's start and
// writes over it, a line feed ends the row. The last row is the one the cursor is on. Spaces
// at a row's end show nothing and are dropped.
std::vector<std::string> rows(const std::string& bytes) {
  std::vector<std::string> rows(1);
  std::size_t column = 0;
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      rows.emplace_back();
      column = 0;
    } else {
      std::string& row = rows.back();
      if (column < row.size()) {
        row[column] = c;
      } else {
        row += c;
      }
      ++column;
    }
  }
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

const std::vector<std::string> kResultRows = {"0c:\\t\\b\\empty.bin", "xc:\\t\\b\\bad \"1\".txt",
                                              ">c:\\t\\a\\keep.txt", " c:\\t\\b\\copy.txt"};

// Results that reach the progress line's terminal (itself, or a pipe's reader) stand on rows
// of their own, nothing of the progress left on them, and so does the summary after them; the
// line is blank at the end.
TEST_F(ScanProgressTest, ResultRowsKeepNothingOfTheProgressLine) {
  for (const auto out : {TerminalStreams::Out::kSameTerminal, TerminalStreams::Out::kPipe}) {
    SCOPED_TRACE(static_cast<int>(out));
    const std::string text = shown(out);
    ASSERT_NE(text.find("\rlisting: "), std::string::npos) << text;
    std::vector<std::string> shownRows = rows(text);
    const std::string last = shownRows.back();
    shownRows.pop_back();
    std::vector<std::string> expected = kResultRows;
    expected.push_back("1 set, 1 duplicate, 4 bytes in duplicates");
    EXPECT_EQ(shownRows, expected) << text;
    EXPECT_EQ(last, "") << text;
  }
}

// Whoever prints a pipe's lines may do so at any time: the line is not drawn again once the
// first result went into the pipe.
TEST_F(ScanProgressTest, ThroughAPipeTheLineIsBlankedForGoodBeforeTheFirstResult) {
  const std::string text = shown(TerminalStreams::Out::kPipe);
  const std::size_t first = text.find(kResultRows.front());
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find('\r', first), std::string::npos) << text;
}

TEST_F(ScanProgressTest, ToAFileTheLineIsBlankedAtTheEnd) {
  const std::string text = shown(TerminalStreams::Out::kApart);
  ASSERT_NE(text.find("\rlisting: "), std::string::npos) << text;
  EXPECT_EQ(rows(text).back(), "") << text;
}

}  // namespace
}  // namespace twinnow
