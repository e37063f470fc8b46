#include "cli/scan_options.h"

#include <gtest/gtest.h>

#include <ostream>

namespace twinnow {
namespace {

using Kind = EntrySource::Kind;

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  // Checked only when ok.
  bool bFast = false;
  bool bNoZero = false;
  bool bQuiet = false;
  std::string logFile = "";  // empty: no log
  std::vector<EntrySource> sources = {};
  bool bHelp = false;
  bool bVersion = false;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseScanArgumentsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseScanArgumentsTest, Parses) {
  const ParseCase& c = GetParam();
  const ParsedArguments parsed = parseScanArguments(c.args);
  ASSERT_EQ(parsed.ok, c.ok) << parsed.error;
  if (!c.ok) {
    EXPECT_FALSE(parsed.error.empty());
    return;
  }
  const ScanOptions& o = parsed.options;
  EXPECT_EQ(o.bFast, c.bFast);
  EXPECT_EQ(o.bNoZero, c.bNoZero);
  EXPECT_EQ(o.bQuiet, c.bQuiet);
  EXPECT_EQ(o.bLog, !c.logFile.empty());
  EXPECT_EQ(o.sLogFile, c.logFile);
  EXPECT_EQ(o.sources, c.sources);
  EXPECT_EQ(o.bHelp, c.bHelp);
  EXPECT_EQ(o.bVersion, c.bVersion);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseScanArgumentsTest,
    ::testing::Values(
        ParseCase{"Nothing", {}, true},
        ParseCase{"Flags", {"--fast", "--no-zero", "--quiet"}, true, true, true, true},
        ParseCase{"PatternsAreEntries",
                  {"/data", "-*.tmp", "+*.jpg", "-"},
                  true,
                  false,
                  false,
                  false,
                  "",
                  {{Kind::kEntry, "/data"},
                   {Kind::kEntry, "-*.tmp"},
                   {Kind::kEntry, "+*.jpg"},
                   {Kind::kEntry, "-"}}},
        ParseCase{"LogSeparateValue", {"--log", "out.txt"}, true, false, false, false, "out.txt"},
        ParseCase{"LogJoinedValue", {"--log=out.txt"}, true, false, false, false, "out.txt"},
        ParseCase{"LaterLogWins", {"--log", "a", "--log=b"}, true, false, false, false, "b"},
        ParseCase{
            "ValueMayLookLikeOption", {"--log", "--fast"}, true, false, false, false, "--fast"},
        ParseCase{"ListsKeepTheirPlace",
                  {"--list", "a.lst", "/x", "--list=b.lst"},
                  true,
                  false,
                  false,
                  false,
                  "",
                  {{Kind::kListFile, "a.lst"}, {Kind::kEntry, "/x"}, {Kind::kListFile, "b.lst"}}},
        ParseCase{"DoubleDashEndsOptions",
                  {"--fast", "--", "--quiet", "--"},
                  true,
                  true,
                  false,
                  false,
                  "",
                  {{Kind::kEntry, "--quiet"}, {Kind::kEntry, "--"}}},
        ParseCase{"Help", {"--help"}, true, false, false, false, "", {}, true},
        ParseCase{"Version",
                  {"/a", "--version"},
                  true,
                  false,
                  false,
                  false,
                  "",
                  {{Kind::kEntry, "/a"}},
                  false,
                  true},
        ParseCase{"UnknownOption", {"/a", "--bogus"}, false},
        ParseCase{"UnknownBeforeHelp", {"--bogus", "--help"}, false},
        ParseCase{"LogWithoutValue", {"--log"}, false},
        ParseCase{"ListWithoutValue", {"/a", "--list"}, false},
        ParseCase{"EmptyJoinedValue", {"--log="}, false},
        ParseCase{"EmptySeparateValue", {"--list", ""}, false},
        ParseCase{"FlagWithValue", {"--fast=1"}, false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twinnow
