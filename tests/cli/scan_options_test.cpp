/*
 * Feeds command lines to parseScanArguments() and compares what comes back: options when it
 * succeeds, an error text when it does not, and for an unknown letter a hint. Most options share
 * one table of ParseCase rows, whose defaults stand for an empty command line, so a row names just
 * what its arguments change. Order, quoting, summary, cache and folder options have small tables
 * of their own. Failing ParseCase rows ask for some error text; the ErrorCase table pins the exact
 * words. A new option is checked only once its field is both in a table and in that table's
 * comparisons.
 */
#include "cli/scan_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace twinnow {
namespace {

using Kind = EntrySource::Kind;

// Many rows below fill the fields by position, and the others name them, which C++ allows only in
// the order of declaration. A new field therefore goes at the end with a default: put in the
// middle, it would shift the values of the positional rows.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  // With false, the test stops after looking for an error text, so the fields below have no effect
  // in such a row.
  bool ok;
  // Checked only when ok.
  bool fast = false;
  bool noZero = false;
  bool quiet = false;
  std::string logFile = "";  // empty: no log
  // Folders, patterns and list files in one list, in command-line order. An exclude or include
  // option lands here as an entry with "-" or "+" in front, at the place where it was given.
  std::vector<EntrySource> sources = {};
  bool help = false;
  bool version = false;
  bool nullEnded = false;
  OutputFormat format = OutputFormat::kLines;
  // 0 stands for no count given. It cannot be mistaken for a typed value, since --threads=0 is
  // refused.
  unsigned threads = 0;
  ScanAction act = ScanAction::kNone;
  bool dryRun = false;
  bool actZero = false;
  bool omitHardlinks = false;
  bool absoluteLinks = false;
  std::uint64_t minSize = 0;
  // The largest value stands for no upper limit, so typing 18446744073709551615 gives the same
  // options as leaving --max-size out. The row SizesInBytes relies on that and names neither size.
  std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max();
  bool oneFileSystem = false;
  // The largest value is kept for no limit. That is why 4294967294 is the deepest level that can
  // be typed and 4294967295 is refused.
  std::uint32_t maxDepth = std::numeric_limits<std::uint32_t>::max();
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseScanArgumentsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseScanArgumentsTest, Parses) {
  const ParseCase& c = GetParam();
  const ParsedArguments parsed = parseScanArguments(c.args);
  // ASSERT, so that the options of a parse with the wrong outcome are not compared field by field;
  // the parser's own error shows why a row failed.
  ASSERT_EQ(parsed.ok, c.ok) << parsed.error;
  if (!c.ok) {
    // Any text will do here, so that a change of wording touches only the tables that pin it.
    EXPECT_FALSE(parsed.error.empty());
    return;
  }
  const ScanOptions& o = parsed.options;
  EXPECT_EQ(o.fast, c.fast);
  EXPECT_EQ(o.noZero, c.noZero);
  EXPECT_EQ(o.quiet, c.quiet);
  // One option sets two fields: --log=out.txt must turn the live log on and store the name.
  // Deriving the flag from the name works because an empty name is refused, so an empty logFile
  // can only mean no log.
  EXPECT_EQ(o.liveLog, !c.logFile.empty());
  EXPECT_EQ(o.logFile, c.logFile);
  // Compares kind, text and order together, so a list file that moved past the entry after it
  // fails the row ListsKeepTheirPlace.
  EXPECT_EQ(o.sources, c.sources);
  EXPECT_EQ(o.help, c.help);
  EXPECT_EQ(o.version, c.version);
  EXPECT_EQ(o.nullEnded, c.nullEnded);
  EXPECT_EQ(o.format, c.format);
  EXPECT_EQ(o.threads, c.threads);
  EXPECT_EQ(o.act, c.act);
  EXPECT_EQ(o.dryRun, c.dryRun);
  EXPECT_EQ(o.actZero, c.actZero);
  EXPECT_EQ(o.absoluteLinks, c.absoluteLinks);
  EXPECT_EQ(o.minSize, c.minSize);
  EXPECT_EQ(o.maxSize, c.maxSize);
  EXPECT_EQ(o.oneFileSystem, c.oneFileSystem);
  EXPECT_EQ(o.maxDepth, c.maxDepth);
  EXPECT_EQ(o.omitHardlinks, c.omitHardlinks);
}

// These three fields are not part of ParseCase, so this is where their values are checked.
TEST(ParseScanArgumentsOutputTest, TakesTheOrderQuotingAndSummary) {
  struct Case {
    std::vector<std::string> args;
    OutputFormat format;
    SetOrder order;
    Quoting quoting;
    bool summaryOnly;
  };
  // Of two --sort options the later counts, so "count" and then "path" leaves kPath. kDefault is
  // kept apart from kLiteral because saying nothing differs from asking for raw names: on a
  // terminal, fdupes and csv quote by default and stop with --quoting=literal. "--quot" is long
  // enough to be unique, while "--q" would also fit --quiet.
  const Case cases[] = {
      {{"/d"}, OutputFormat::kLines, SetOrder::kRun, Quoting::kDefault, false},
      {{"--format=csv", "/d"}, OutputFormat::kCsv, SetOrder::kRun, Quoting::kDefault, false},
      {{"--sort=size", "/d"}, OutputFormat::kLines, SetOrder::kSize, Quoting::kDefault, false},
      {{"--sort", "count", "--sort=path", "/d"},
       OutputFormat::kLines,
       SetOrder::kPath,
       Quoting::kDefault,
       false},
      {{"--quoting=literal", "/d"}, OutputFormat::kLines, SetOrder::kRun, Quoting::kLiteral, false},
      {{"--quot=shell", "--format=fdupes"},
       OutputFormat::kFdupes,
       SetOrder::kRun,
       Quoting::kShell,
       false},
      {{"-qm", "/d"}, OutputFormat::kLines, SetOrder::kRun, Quoting::kDefault, true},
      {{"--summ", "--format=json"}, OutputFormat::kJson, SetOrder::kRun, Quoting::kDefault, true},
      // The NUL-ended forms are never quoted: nothing to choose.
      {{"-0", "--quoting=literal"}, OutputFormat::kLines, SetOrder::kRun, Quoting::kLiteral, false},
  };
  for (const Case& c : cases) {
    // Names the row by its first argument, so a row must have at least one: front() of an empty
    // vector is undefined.
    SCOPED_TRACE(c.args.front());
    const ParsedArguments parsed = parseScanArguments(c.args);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.format, c.format);
    EXPECT_EQ(parsed.options.order, c.order);
    EXPECT_EQ(parsed.options.quoting, c.quoting);
    EXPECT_EQ(parsed.options.summaryOnly, c.summaryOnly);
  }
}

TEST(ParseScanArgumentsCacheTest, TakesTheCacheOptions) {
  struct Case {
    std::vector<std::string> args;
    bool noCache;
    std::string cacheFile;
    bool cacheStats;
  };
  // "--cache" is a whole option name, so it is taken as such although --cache-stats starts with it
  // too; "--cache-s" fits just the longer one. A file name may be joined or separate, the later
  // one counts, and an empty cacheFile means that none was named. The figures can be asked for
  // with or without a file.
  const Case cases[] = {
      {{"/d"}, false, "", false},
      {{"--no-cache", "/d"}, true, "", false},
      {{"--cache=/c/h.sqlite", "/d"}, false, "/c/h.sqlite", false},
      {{"--cache", "h.sqlite", "/d"}, false, "h.sqlite", false},
      {{"--cache=a", "--cache=b", "/d"}, false, "b", false},
      {{"--cache-s"}, false, "", true},
      {{"--cache-stats", "--cache=x"}, false, "x", true},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = parseScanArguments(c.args);
    // ASSERT ends the whole test at the first row that does not parse, so the rows after it are
    // not tried.
    ASSERT_TRUE(parsed.ok) << c.args.front() << ": " << parsed.error;
    EXPECT_EQ(parsed.options.noCache, c.noCache) << c.args.front();
    EXPECT_EQ(parsed.options.cacheFile, c.cacheFile) << c.args.front();
    EXPECT_EQ(parsed.options.cacheStats, c.cacheStats) << c.args.front();
  }
}

// --folders takes its match after "=" only, layout when left out: a folder after it is never
// taken for its value.
TEST(ParseScanArgumentsFoldersTest, TakesTheMatchAfterAnEqualsSignOnly) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    FolderScan folders;
    std::size_t sources;
  };
  // In the row with a bare "content", the word becomes the one source and the match stays layout.
  // A later bare --folders goes back to layout even after =content, as it stands for a full choice
  // and not for "keep what was said". An "=" with nothing after it is an error and does not fall
  // back to layout.
  const Case cases[] = {
      {{"/d"}, true, FolderScan::kNone, 1},
      {{"--folders", "/d"}, true, FolderScan::kLayout, 1},
      {{"--folders", "content"}, true, FolderScan::kLayout, 1},
      {{"--folders=layout", "/d"}, true, FolderScan::kLayout, 1},
      {{"--folders=content", "/d"}, true, FolderScan::kContent, 1},
      {{"--fol=content", "/d"}, true, FolderScan::kContent, 1},
      {{"--folders=content", "--folders", "/d"}, true, FolderScan::kLayout, 1},
      {{"--folders=names", "/d"}, false, FolderScan::kNone, 0},
      {{"--folders=", "/d"}, false, FolderScan::kNone, 0},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = parseScanArguments(c.args);
    SCOPED_TRACE(c.args.front());
    ASSERT_EQ(parsed.ok, c.ok) << parsed.error;
    if (!c.ok) {
      // The message has to list the accepted words; the part that quotes the wrong value is left
      // open.
      EXPECT_NE(parsed.error.find("(layout or content)"), std::string::npos) << parsed.error;
      continue;
    }
    EXPECT_EQ(parsed.options.folders, c.folders);
    // The count shows that the word after a bare --folders was kept as an entry and not swallowed
    // as a value.
    EXPECT_EQ(parsed.options.sources.size(), c.sources);
  }
}

TEST(ParseScanArgumentsThreadsTest, TakesACountFromOne) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    unsigned threads;
  };
  // Both ends of the range are tried from each side: 1 and 1024 pass, 0 and 1025 do not. The
  // twenty nines are more than 64 bits hold, so that row fails if the number is allowed to wrap
  // round. "2x" must not be read as 2, and an empty value is refused like an absent one.
  const Case cases[] = {
      {{"/d"}, true, 0},
      {{"--threads=1", "/d"}, true, 1},
      {{"--threads", "16", "/d"}, true, 16},
      {{"--threads=1024", "/d"}, true, 1024},
      {{"--threads=4", "--threads=2", "/d"}, true, 2},
      {{"--threads=0", "/d"}, false, 0},
      {{"--threads=1025", "/d"}, false, 0},
      {{"--threads=-1", "/d"}, false, 0},
      {{"--threads=2x", "/d"}, false, 0},
      {{"--threads=99999999999999999999", "/d"}, false, 0},
      {{"--threads="}, false, 0},
      {{"--threads"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ParsedArguments parsed = parseScanArguments(c.args);
    ASSERT_EQ(parsed.ok, c.ok) << parsed.error;
    // A refused count leaves nothing to compare; the 0 in those rows is a filler.
    if (c.ok) {
      EXPECT_EQ(parsed.options.threads, c.threads);
    }
  }
}

// In "-ql-d.lst" q is a flag and l takes the rest, "-d.lst", dash and all. "-0q" spells two
// options, but "-0.tmp" does not, so that word stays a pattern. "-ex*" becomes the entry "-x*",
// and "--exclude -y" becomes "--y". For sizes, 16777215T is 2^64 - 2^40 and still fits in 64 bits,
// while 16777216T is exactly 2^64 and is refused. A case name may hold only letters, digits and
// underscores and must be unique, since it becomes the test's name.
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
        ParseCase{"FlagWithValue", {"--fast=1"}, false},
        // Short forms, GNU style.
        ParseCase{.name = "ShortFlags",
                  .args = {"-f", "-q", "-0"},
                  .ok = true,
                  .fast = true,
                  .quiet = true,
                  .nullEnded = true},
        ParseCase{.name = "GroupedShortFlags",
                  .args = {"-q0f"},
                  .ok = true,
                  .fast = true,
                  .quiet = true,
                  .nullEnded = true},
        ParseCase{.name = "ShortListSeparateJoinedAndLastInGroup",
                  .args = {"-l", "a.lst", "-lb.lst", "-fl", "c.lst", "-ql-d.lst"},
                  .ok = true,
                  .fast = true,
                  .quiet = true,
                  .sources = {{Kind::kListFile, "a.lst"},
                              {Kind::kListFile, "b.lst"},
                              {Kind::kListFile, "c.lst"},
                              {Kind::kListFile, "-d.lst"}}},
        ParseCase{.name = "ShortHelpAndVersion",
                  .args = {"-h", "-V"},
                  .ok = true,
                  .help = true,
                  .version = true},
        ParseCase{.name = "DashAndNoLetterIsAPatternUnlessItSpellsOptions",
                  .args = {"-0.tmp", "-*.tmp", "-0q", "-:x", "-\xc3\xa9t\xc3\xa9*", "-9"},
                  .ok = true,
                  .quiet = true,
                  .sources = {{Kind::kEntry, "-0.tmp"},
                              {Kind::kEntry, "-*.tmp"},
                              {Kind::kEntry, "-:x"},
                              {Kind::kEntry, "-\xc3\xa9t\xc3\xa9*"},
                              {Kind::kEntry, "-9"}},
                  .nullEnded = true},
        ParseCase{"UnknownLetterInAGroup", {"-fy"}, false},
        ParseCase{"UnknownLetterFirst", {"-y*"}, false}, ParseCase{"UnknownCapital", {"-F"}, false},
        ParseCase{.name = "ExcludeAndIncludeInTheirPlace",
                  .args = {"/a", "-e", "*.tmp", "--include=*.jpg", "-ex*", "--exclude", "-y",
                           "-i+z", "--in", "q"},
                  .ok = true,
                  .sources = {{Kind::kEntry, "/a"},
                              {Kind::kEntry, "-*.tmp"},
                              {Kind::kEntry, "+*.jpg"},
                              {Kind::kEntry, "-x*"},
                              {Kind::kEntry, "--y"},
                              {Kind::kEntry, "++z"},
                              {Kind::kEntry, "+q"}}},
        ParseCase{"ExcludeWithoutValue", {"/a", "-e"}, false},
        ParseCase{"IncludeEmpty", {"/a", "--include="}, false},
        // Long options by a prefix of one option only, as getopt_long takes them.
        ParseCase{.name = "UniquePrefixes",
                  .args = {"--fa", "--no-z", "--qui", "--nul", "--form=fdupes", "--li", "x.lst",
                           "--thr=2", "--lo=out", "--v", "--h"},
                  .ok = true,
                  .fast = true,
                  .noZero = true,
                  .quiet = true,
                  .logFile = "out",
                  .sources = {{Kind::kListFile, "x.lst"}},
                  .help = true,
                  .version = true,
                  .nullEnded = true,
                  .format = OutputFormat::kFdupes,
                  .threads = 2},
        ParseCase{"AmbiguousPrefix", {"--n", "/a"}, false},
        ParseCase{"PrefixLongerThanTheName", {"--fasts"}, false},
        ParseCase{.name = "ShortFormsAfterDoubleDashAreEntries",
                  .args = {"--", "-f", "-l", "x"},
                  .ok = true,
                  .sources = {{Kind::kEntry, "-f"}, {Kind::kEntry, "-l"}, {Kind::kEntry, "x"}}},
        ParseCase{"ShortListWithoutValue", {"/a", "-l"}, false},
        ParseCase{"ShortListInGroupWithoutValue", {"-fl"}, false},
        ParseCase{.name = "NullLong", .args = {"--null"}, .ok = true, .nullEnded = true},
        ParseCase{"NullWithValue", {"--null=1"}, false},
        // Output formats.
        ParseCase{.name = "FormatFdupesNullEnded",
                  .args = {"--format=fdupes", "-0"},
                  .ok = true,
                  .nullEnded = true,
                  .format = OutputFormat::kFdupes},
        ParseCase{.name = "FormatSeparateValueLaterWins",
                  .args = {"--format", "fdupes", "--format=json"},
                  .ok = true,
                  .format = OutputFormat::kJson},
        ParseCase{.name = "FormatLines", .args = {"--format=lines"}, .ok = true},
        ParseCase{"UnknownFormat", {"--format=xml"}, false},
        // Actions.
        ParseCase{.name = "ActLong",
                  .args = {"--act=hardlink", "--dry-run"},
                  .ok = true,
                  .act = ScanAction::kHardlink,
                  .dryRun = true},
        ParseCase{.name = "ActShortAndPrefix",
                  .args = {"-a", "trash", "--act-z", "-n"},
                  .ok = true,
                  .act = ScanAction::kTrash,
                  .dryRun = true,
                  .actZero = true},
        ParseCase{.name = "ActIsNotAPrefixOfActZero",
                  .args = {"--act", "delete"},
                  .ok = true,
                  .act = ScanAction::kDelete},
        ParseCase{.name = "OmitHardlinks",
                  .args = {"--omit-h", "-areflink"},
                  .ok = true,
                  .act = ScanAction::kReflink,
                  .omitHardlinks = true},
        ParseCase{.name = "SymlinkAbsolute",
                  .args = {"--act=symlink", "--abs", "-n"},
                  .ok = true,
                  .act = ScanAction::kSymlink,
                  .dryRun = true,
                  .absoluteLinks = true},
        ParseCase{"AbsoluteWithoutSymlink", {"--act=hardlink", "--absolute"}, false},
        ParseCase{"AbsoluteAlone", {"--absolute"}, false},
        ParseCase{"ActZeroWithSymlinks", {"--act=symlink", "--act-zero"}, false},
        ParseCase{"UnknownAction", {"--act=shred"}, false},
        ParseCase{"DryRunWithoutAct", {"-n"}, false},
        ParseCase{"ActZeroWithoutAct", {"--act-zero"}, false},
        ParseCase{"ActZeroWithLinks", {"--act=hardlink", "--act-zero"}, false},
        ParseCase{"FormatCaseMatters", {"--format=JSON"}, false},
        ParseCase{"FormatWithoutValue", {"/a", "--format"}, false},
        ParseCase{"EmptyFormat", {"--format="}, false},
        ParseCase{"JsonIsNotNullEnded", {"--format=json", "-0"}, false},
        // Sizes: bytes, or powers of 1024 by a letter of either case.
        ParseCase{.name = "SizesInBytes",
                  .args = {"--min-size=0", "--max-size", "18446744073709551615"},
                  .ok = true},
        ParseCase{.name = "SizeSuffixes",
                  .args = {"--min-size=2k", "--max-size=3M"},
                  .ok = true,
                  .minSize = 2048,
                  .maxSize = 3 << 20},
        ParseCase{.name = "SizeSuffixesGAndT",
                  .args = {"--min-size=1G", "--max-size=16777215t"},
                  .ok = true,
                  .minSize = std::uint64_t{1} << 30,
                  .maxSize = std::uint64_t{16777215} << 40},
        ParseCase{.name = "SizeLaterWins",
                  .args = {"--min-size=9", "--min-size=10", "--max-size=10"},
                  .ok = true,
                  .minSize = 10,
                  .maxSize = 10},
        ParseCase{"SizeLargestTimesTOverflows", {"--max-size=16777216T"}, false},
        ParseCase{"SizeBytesOverflow", {"--min-size=18446744073709551616"}, false},
        ParseCase{"SizeWithUnit", {"--min-size=10KB"}, false},
        ParseCase{"SizeOtherLetter", {"--min-size=10P"}, false},
        ParseCase{"SizeSuffixAlone", {"--min-size=K"}, false},
        ParseCase{"SizeFraction", {"--min-size=1.5M"}, false},
        ParseCase{"SizeSigned", {"--max-size=-1"}, false},
        ParseCase{"SizeEmpty", {"--max-size="}, false},
        ParseCase{"MinAboveMax", {"--min-size=2", "--max-size=1"}, false},
        // Depth, one file system, and -r, which is taken and changes nothing.
        ParseCase{.name = "DepthZero", .args = {"--max-depth=0"}, .ok = true, .maxDepth = 0},
        ParseCase{.name = "DepthLargest",
                  .args = {"--max-depth", "4294967294"},
                  .ok = true,
                  .maxDepth = 4294967294u},
        ParseCase{"DepthNoLimitValue", {"--max-depth=4294967295"}, false},
        ParseCase{"DepthNegative", {"--max-depth=-1"}, false},
        ParseCase{"DepthWithoutValue", {"--max-depth"}, false},
        ParseCase{.name = "OneFileSystemAndRecurse",
                  .args = {"-rx", "--recurse", "/a"},
                  .ok = true,
                  .sources = {{Kind::kEntry, "/a"}},
                  .oneFileSystem = true},
        ParseCase{.name = "OneFileSystemLong",
                  .args = {"--one", "-r", "--", "-r"},
                  .ok = true,
                  .sources = {{Kind::kEntry, "-r"}},
                  .oneFileSystem = true},
        ParseCase{"RecurseTakesNoValue", {"--recurse=yes"}, false},
        // Thread counts.
        ParseCase{.name = "ThreadsShortSeparate", .args = {"-j", "3"}, .ok = true, .threads = 3},
        ParseCase{.name = "ThreadsShortJoined", .args = {"-j12"}, .ok = true, .threads = 12},
        ParseCase{.name = "ThreadsLastInGroup",
                  .args = {"-qj", "2", "/a"},
                  .ok = true,
                  .quiet = true,
                  .sources = {{Kind::kEntry, "/a"}},
                  .threads = 2},
        ParseCase{.name = "ThreadsLaterWinsAcrossForms",
                  .args = {"--threads=4", "-j", "1024"},
                  .ok = true,
                  .threads = 1024},
        ParseCase{.name = "ThreadsLeadingZero", .args = {"--threads=08"}, .ok = true, .threads = 8},
        ParseCase{.name = "ThreadsAfterDoubleDashIsAnEntry",
                  .args = {"--", "-j4"},
                  .ok = true,
                  .sources = {{Kind::kEntry, "-j4"}}},
        ParseCase{"ThreadsSigned", {"-j+2"}, false},
        ParseCase{"ThreadsNotANumber", {"-j", "x", "/a"}, false},
        ParseCase{"ThreadsSpace", {"--threads= 2"}, false},
        ParseCase{"ThreadsWithoutValue", {"/a", "-j"}, false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// An error names what the command line said; a control character in it must not reach the
// terminal raw, so it comes quoted as result paths are.
struct ErrorCase {
  // Becomes part of the test's name through the generator at the end of the table, so it must be
  // unique and made of letters, digits or underscores.
  const char* name;
  std::vector<std::string> args;
  // The whole message, compared from first to last character.
  const char* error;
};

// googletest finds this by the argument's namespace, so it has to stay beside ErrorCase; without
// it a failing row is shown as a dump of the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ScanArgumentErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScanArgumentErrorTest, NamesTheArgumentSafely) {
  const ErrorCase& c = GetParam();
  const ParsedArguments parsed = parseScanArguments(c.args);
  // Without a failure there is no message to compare, so the test ends here.
  ASSERT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.error, c.error);
}

// In the first row the escape byte splits the word into '--bo', $'\033' and '[2Jgus', which a
// shell joins into one word again. The message leaves out a value after "=", and a prefix such as
// --fa is named by its full option. Conflicts are found in either order: --no-cache stands before
// --cache in one row and after --cache-stats in another. 1K is 1024, so a minimum of 1025 is just
// too large. In a literal, a hex digit right after \x1b would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanArgumentErrorTest,
    ::testing::Values(
        ErrorCase{
            "UnknownOptionWithEscape", {"--bo\x1b[2Jgus"}, "unknown option '--bo'$'\\033''[2Jgus'"},
        ErrorCase{"FlagWithValue", {"--fast=1"}, "option --fast takes no value"},
        ErrorCase{"UnknownWithLineBreak", {"--fa\nst=1"}, "unknown option '--fa'$'\\n''st'"},
        ErrorCase{"PrefixWithValueNamesTheOption", {"--fa=1"}, "option --fast takes no value"},
        ErrorCase{
            "AmbiguousNamesTheCandidates", {"--l", "x"}, "option --l is ambiguous (--list, --log)"},
        ErrorCase{"AmbiguousFormatOrFast",
                  {"--f"},
                  "option --f is ambiguous (--fast, --format, --folders)"},
        ErrorCase{"AmbiguousNoZeroOrNoCache",
                  {"--no-"},
                  "option --no- is ambiguous (--no-cache, --no-zero)"},
        ErrorCase{"NoCacheWithACacheFile",
                  {"--no-cache", "--cache=f", "/d"},
                  "--no-cache does not go with --cache"},
        ErrorCase{"NoCacheWithItsFigures",
                  {"--cache-stats", "--no-cache"},
                  "--no-cache does not go with --cache-stats"},
        ErrorCase{"CacheFileMissing", {"--cache"}, "option --cache needs a file name"},
        ErrorCase{"UnknownLetter", {"-y"}, "unknown option -y"},
        ErrorCase{"UnknownLetterInAGroup", {"-qfk"}, "unknown option -k in -qfk"},
        ErrorCase{"ExcludeMissing", {"-e"}, "option -e needs a pattern"},
        ErrorCase{"FormatWithEscape",
                  {"--format=x\x1by"},
                  "unknown format 'x'$'\\033''y' (lines, fdupes, json or csv)"},
        ErrorCase{
            "UnknownFormat", {"--format=xml"}, "unknown format 'xml' (lines, fdupes, json or csv)"},
        ErrorCase{"UnknownOrder", {"--sort=big"}, "unknown order 'big' (run, size, count or path)"},
        ErrorCase{"UnknownQuoting", {"--quoting=c"}, "unknown quoting 'c' (literal or shell)"},
        ErrorCase{"OrderMissing", {"--sort="}, "option --sort needs run, size, count or path"},
        ErrorCase{
            "AmbiguousQuietOrQuoting", {"--q"}, "option --q is ambiguous (--quiet, --quoting)"},
        ErrorCase{"NullCsv", {"-0", "--format=csv"}, "--null does not go with --format=csv"},
        ErrorCase{
            "NullQuoted", {"--quoting=shell", "-0"}, "--null does not go with --quoting=shell"},
        ErrorCase{"ThreadsOutOfRange", {"-j0"}, "invalid thread count '0' (1 to 1024)"},
        ErrorCase{"ThreadsWithEscape",
                  {"--threads=4\x1b"},
                  "invalid thread count '4'$'\\033' (1 to 1024)"},
        ErrorCase{"ThreadsMissing", {"-j"}, "option -j needs a number of threads"},
        ErrorCase{"SizeNotANumber",
                  {"--min-size=big"},
                  "invalid size 'big' (bytes, or a number with K, M, G or T)"},
        ErrorCase{"SizeWithEscape",
                  {"--max-size=1\x1b"},
                  "invalid size '1'$'\\033' (bytes, or a number with K, M, G or T)"},
        ErrorCase{"SizeTooLarge", {"--max-size=99999999T"}, "size '99999999T' is too large"},
        ErrorCase{"SizeMissing", {"--min-size"}, "option --min-size needs a size"},
        ErrorCase{"MinAboveMax",
                  {"--max-size=1K", "--min-size=1025"},
                  "--min-size is larger than --max-size"},
        ErrorCase{"DepthNotANumber",
                  {"--max-depth=all"},
                  "invalid depth 'all' (a number of folder levels, 0 for the listed folders' own "
                  "files)"},
        ErrorCase{"DepthTooLarge", {"--max-depth=99999999999"}, "depth '99999999999' is too large"},
        ErrorCase{"AbsoluteWithoutSymlink",
                  {"--absolute", "--act=delete"},
                  "--absolute goes with --act=symlink only"},
        ErrorCase{"UnknownActionNamesSymlink",
                  {"--act=copy"},
                  "unknown action 'copy' (delete, trash, hardlink, reflink or symlink)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// An unknown letter may be an exclude pattern meant: the hint spells both ways to give it, as
// words the shell passes on unchanged.
TEST(ScanArgumentHintTest, SaysHowToGiveThePattern) {
  struct Case {
    std::vector<std::string> args;
    // Empty where no hint is due. That is compared too, so an error that gains a hint by mistake
    // fails its row.
    const char* hint;
  };
  // The form after "--" keeps the dash and the form after -e drops it, because -e puts the dash in
  // front itself. Quotes appear only where a shell would change the word: "-y*" needs them, "-kf"
  // does not. A quote inside the word closes the quoting, stands escaped and opens it again, so
  // ot's turns into 'ot'\''s'. An unknown long option and a bad value get no hint, as neither
  // looks like a pattern.
  const Case cases[] = {
      {{"-y*"},
       "an exclude pattern that starts with a letter goes after '--' or -e: -- '-y*', "
       "or -e 'y*'"},
      {{"-kf", "/a"},
       "an exclude pattern that starts with a letter goes after '--' or -e: -- -kf, "
       "or -e kf"},
      {{"-ot's"},
       "an exclude pattern that starts with a letter goes after '--' or -e: -- "
       "'-ot'\\''s', or -e 'ot'\\''s'"},
      {{"--bogus"}, ""},
      {{"--format=xml"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ParsedArguments parsed = parseScanArguments(c.args);
    // A hint belongs to a failed parse, so a row that parses ends the test before the hint is
    // looked at.
    ASSERT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.hint, c.hint);
  }
}

}  // namespace
}  // namespace twinnow
