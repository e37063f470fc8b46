// Runs the built twinnow-scan on real temporary trees.
// Spawns the program through POSIX calls; the Windows build runs it from its test script.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/scan_process.h"
#include "support/deep_folders.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::fileContent;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

constexpr std::size_t kMiB = 1024 * 1024;

// Head and tail equal, middle different: equal only to the fast hash.
std::string bigContent(char middle) {
  std::string bytes(3 * kMiB, 'a');
  bytes[bytes.size() / 2] = middle;
  return bytes;
}

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : root_(tmp_.path() / "t"), scratch_(tmp_.makeDir("scratch")) {
    tmp_.writeFile("t/A/keep.txt", "same");
    tmp_.writeFile("t/B/copy.txt", "same");
    tmp_.writeFile("t/B/other.txt", "diff");
    tmp_.writeFile("t/B/empty.bin", "");
    tmp_.writeFile("t/A/big1", bigContent('x'));
    tmp_.writeFile("t/B/big2", bigContent('y'));
  }

  // The text with each `$/` standing for the tree's folder.
  std::string expand(std::string text) const {
    for (std::size_t at = 0; (at = text.find("$/", at)) != std::string::npos;) {
      text.replace(at, 1, root_.string());
      at += root_.string().size();
    }
    return text;
  }
  ProcessResult scan(std::vector<std::string> args, const std::string& input = {}) {
    for (std::string& arg : args) arg = expand(arg);
    return runProcess(TWINNOW_SCAN_PATH, args, root_, scratch_, {}, {}, expand(input));
  }
  // Result lines with `$` for the tree's folder, each ended by `end`.
  std::string lines(const std::vector<std::string>& texts, const std::string& end = "\n") {
    std::string joined;
    for (const std::string& text : texts) joined += expand(text) + end;
    return joined;
  }

  TempDir tmp_;
  fs::path root_;
  fs::path scratch_;
};

struct OutputCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> expected;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class ScanOutputTest : public ScanTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(ScanOutputTest, PrintsResultLines) {
  const OutputCase& c = GetParam();
  const ProcessResult result = scan(c.args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, lines(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanOutputTest,
    ::testing::Values(
        OutputCase{"FolderOrderDecidesKeptCopy",
                   {"$/A/", "$/B"},
                   {"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"ReversedOrder",
                   {"--quiet", "$/B", "$/A"},
                   {"0$/B/empty.bin", ">$/B/copy.txt", " $/A/keep.txt"}},
        OutputCase{"NoZero", {"--no-zero", "$/A", "$/B"}, {">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"FastMatchesHeadAndTail",
                   {"--fast", "--no-zero", "$/A", "$/B"},
                   {">$/A/keep.txt", " $/B/copy.txt", ">$/A/big1", " $/B/big2"}},
        OutputCase{
            "RelativeEntries", {"A", "B"}, {"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"RepeatedFolderAddedOnce",
                   {"$/B", "$/B/", "$/A"},
                   {"0$/B/empty.bin", ">$/B/copy.txt", " $/A/keep.txt"}},
        // Filters: by size, both ends included; by depth below each listed folder.
        OutputCase{"MinSizeLeavesOutSmallFiles",
                   {"--fast", "--min-size=5", "$/A", "$/B"},
                   {">$/A/big1", " $/B/big2"}},
        OutputCase{"MaxSizeLeavesOutLargeFiles",
                   {"--fast", "--max-size=1M", "$/A", "$/B"},
                   {"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"MinSizeOfOneLeavesOutZeroByteFiles",
                   {"--min-size=1", "--max-size=4", "$/A", "$/B"},
                   {">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"DepthZeroListsTheFolderOwnFilesOnly", {"--max-depth=0", "$/"}, {}},
        OutputCase{"DepthOneReachesTheSubfolders",
                   {"--max-depth=1", "-x", "$/"},
                   {"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"ExcludePatternLowerCased", {"$/A", "$/B", "-*.TXT"}, {"0$/B/empty.bin"}},
        OutputCase{"IncludePattern", {"$/A", "+*.bin", "$/B"}, {"0$/B/empty.bin"}},
        OutputCase{"ExcludeAndIncludeOptions",
                   {"$/A", "$/B", "-e", "*.bin", "--include=*.txt"},
                   {">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"DashAndNoLetterIsAnExcludePattern",
                   {"$/A", "$/B", "-*/copy.txt", "-*.bin", "-*big?"},
                   {}},
        OutputCase{"AbbreviatedLongOptions",
                   {"--fa", "--no-z", "--thr=2", "$/A", "$/B"},
                   {">$/A/keep.txt", " $/B/copy.txt", ">$/A/big1", " $/B/big2"}},
        OutputCase{"ShortOptionsGrouped",
                   {"-fq", "--no-zero", "$/A", "$/B"},
                   {">$/A/keep.txt", " $/B/copy.txt", ">$/A/big1", " $/B/big2"}},
        // The thread count changes nothing of the result.
        OutputCase{"OneThread",
                   {"-j1", "$/A", "$/B"},
                   {"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}},
        OutputCase{"ManyThreads",
                   {"--threads=16", "$/A", "$/B"},
                   {"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST_F(ScanTest, LogIsReplacedThenGetsEveryLineWithCrLf) {
  const fs::path log = scratch_ / "run.log";
  std::ofstream(log) << "old line\r\n";

  const ProcessResult result = scan({"--log", log.string(), "$/A", "$/B"});

  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> expected{"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"};
  EXPECT_EQ(result.out, lines(expected));
  EXPECT_EQ(fileContent(log), lines(expected, "\r\n"));
}

// A log that cannot be written fails the scan (status 1) after every result line is printed.
TEST_F(ScanTest, LogThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  const std::pair<std::string, std::string> cases[] = {
      // Refused at once, with the system's reason.
      {(scratch_ / "no/such/run.log").string(), ": No such file or directory - going on"},
      // A device is no regular file, which is all the platform writes text to.
      {"/dev/full", ": Permission denied - going on"},
  };
  for (const auto& [log, reason] : cases) {
    const ProcessResult result = scan({"--log=" + log, "$/A", "$/B"});

    EXPECT_EQ(result.status, 1) << log;
    EXPECT_NE(result.err.find("twinnow-scan: cannot write to the log file '" + log + "'" + reason),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, lines({"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"})) << log;
  }
  EXPECT_FALSE(fs::exists(scratch_ / "no"));
}

// A home folder holding a wine prefix's dosdevices/z: (a link to "/") and a link to /proc.
TEST_F(ScanTest, LinksOutOfTheListedFoldersAreCountedNotFollowed) {
  fs::create_directories(root_ / "A/.wine/dosdevices");
  fs::create_directory_symlink("/", root_ / "A/.wine/dosdevices/z:");
  fs::create_directory_symlink("/proc", root_ / "A/proc");
  fs::create_directory_symlink(root_ / "B", root_ / "A/to-b");

  const ProcessResult result = scan({"--quiet", "--no-zero", "$/A", "$/B"});

  EXPECT_EQ(result.status, 0) << result.err;
  // B's file is found first through the link that leads into it, a listed folder.
  EXPECT_EQ(result.out, lines({">$/A/keep.txt", " $/A/to-b/copy.txt"}));
  EXPECT_EQ(result.err,
            "twinnow-scan: 2 links to folders outside the listed folders not followed\n");
}

// A folder that cannot be listed is named with the reason and fails the run (status 1); the
// other folders are still scanned. Run where the folder's permissions bind: as root, in a user
// namespace of its own.
TEST_F(ScanTest, FoldersThatCannotBeListedAreNamedWithTheReasonAndFailTheRun) {
  enum class Arrange { kNone, kLocked, kDeep };
  struct Case {
    const char* name;
    Arrange arrange;
    std::string line;  // "" for none
  };
  const Case cases[] = {
      {"no permission", Arrange::kLocked,
       "twinnow-scan: cannot list the folder '$/A/locked/': Permission denied\n"},
      {"too deep", Arrange::kDeep, "': its path is too long\n"},
      {"all listed", Arrange::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<testing::DeepFolders> deep;
    if (c.arrange == Arrange::kLocked) {
      tmp_.writeFile("t/A/locked/hidden.txt", "same");
      fs::permissions(root_ / "A/locked", fs::perms::none);
    } else if (c.arrange == Arrange::kDeep) {
      deep.emplace(root_ / "B/deep", 4200);
    }
    std::vector<std::string> args{"--quiet", "--no-zero", root_ / "A", root_ / "B"};
    std::string exe = TWINNOW_SCAN_PATH;
    if (::geteuid() == 0) {
      args.insert(args.begin(), {"-U", "--", exe});
      exe = "/usr/bin/unshare";
      if (!fs::exists(exe)) GTEST_SKIP() << "no unshare to drop root's rights";
    }

    const ProcessResult result = runProcess(exe, args, root_, scratch_);

    if (c.arrange == Arrange::kLocked) {
      fs::permissions(root_ / "A/locked", fs::perms::owner_all);
      fs::remove_all(root_ / "A/locked");
    }
    if (result.err.starts_with("unshare:")) GTEST_SKIP() << result.err;
    EXPECT_EQ(result.status, c.line.empty() ? 0 : 1) << result.err;
    EXPECT_EQ(result.out, lines({">$/A/keep.txt", " $/B/copy.txt"}));
    if (c.line.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(expand(c.line)), std::string::npos) << result.err;
    }
  }
}

TEST_F(ScanTest, ListFileLinesGoThroughTheAddRuleInTheirPlace) {
  tmp_.writeFile("t/B/dup.tmp", "same");
  const fs::path list = tmp_.writeFile(
      "scratch/folders.lst", lines({"$/B/", "", "$/B", "-*.TMP", "$/A"}, "\r\n") + "\n\n");

  const ProcessResult result = scan({"$/A", "--list", list.string()});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, lines({"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}));
}

TEST_F(ScanTest, ListFileWithLfLines) {
  const fs::path list = tmp_.writeFile("scratch/lf.lst", lines({"$/B", "$/A"}) + "\n");

  const ProcessResult result = scan({"--no-zero", "--list=" + list.string()});

  EXPECT_EQ(result.out, lines({">$/B/copy.txt", " $/A/keep.txt"}));
}

TEST_F(ScanTest, NamesWithInvalidUtf8ArePrintedByteForByte) {
  const std::string latin1 = "caf\xe9.bin";
  const std::string junk = "\xff\xfe.bin";
  tmp_.writeFile("t/C/" + latin1, "bytes!");
  tmp_.writeFile("t/C/sub/" + junk, "bytes!");
  const fs::path log = scratch_ / "bytes.log";

  const ProcessResult result = scan({"--no-zero", "--log", log.string(), "$/C"});

  const std::vector<std::string> expected{">$/C/" + latin1, " $/C/sub/" + junk};
  EXPECT_EQ(result.out, lines(expected));
  EXPECT_EQ(fileContent(log), lines(expected, "\r\n"));
}

TEST_F(ScanTest, PathsWithControlCharactersAreQuotedUnlessNullEnded) {
  tmp_.writeFile("t/C/a\nb", "twin");
  tmp_.writeFile("t/C/e\x1b[31m", "twin");
  tmp_.writeFile("t/C/tab\t'q'", "twin");

  const ProcessResult quoted = scan({"-q", "$/C"});
  const ProcessResult ended = scan({"-q0", "$/C"});

  EXPECT_EQ(quoted.status, 0) << quoted.err;
  EXPECT_EQ(quoted.out,
            lines({">'$/C/a'$'\\n''b'", " '$/C/e'$'\\033''[31m'", " '$/C/tab'$'\\t'\\''q'\\'"}));
  EXPECT_EQ(ended.out,
            lines({">$/C/a\nb", " $/C/e\x1b[31m", " $/C/tab\t'q'"}, std::string(1, '\0')));
}

TEST_F(ScanTest, EachMissingFolderIsNamedAndTheOthersAreScanned) {
  const ProcessResult result = scan({"$/none", "$/A", "$/B/copy.txt", "$/B"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, lines({"0$/B/empty.bin", ">$/A/keep.txt", " $/B/copy.txt"}));
  EXPECT_NE(result.err.find(expand("cannot find the folder '$/none'")), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(expand("'$/B/copy.txt' is not a folder")), std::string::npos)
      << result.err;
}

struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  bool onStdout;  // where `needle` is expected
  const char* needle;
  std::string input = {};  // standard input, with `$` for the tree's folder
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ScanStatusTest : public ScanTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ScanStatusTest, ExitsWithStatusAndMessage) {
  const StatusCase& c = GetParam();
  const ProcessResult result = scan(c.args, c.input);
  EXPECT_EQ(result.status, c.status) << result.err;
  const std::string& stream = c.onStdout ? result.out : result.err;
  EXPECT_NE(stream.find(expand(c.needle)), std::string::npos) << stream;
  if (c.status != 0) {
    EXPECT_EQ(result.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanStatusTest,
    ::testing::Values(
        StatusCase{"UnknownOption", {"$/A", "--bogus"}, 2, false, "unknown option --bogus"},
        StatusCase{"UsageShown", {"--bogus"}, 2, false, "Usage: twinnow-scan"},
        StatusCase{"MoreHelp", {"--bogus"}, 2, false, "Try 'twinnow-scan --help'"},
        // "-" and a letter is an option, also one of another program's.
        StatusCase{"UnknownLetter", {"-y", "$/A"}, 2, false, "unknown option -y\n"},
        // The scanner always walks the whole tree: -r, as other programs take it, changes nothing.
        StatusCase{"PeerStyleRecurse", {"-r", "$/A", "$/B"}, 0, true, " $/B/copy.txt"},
        StatusCase{
            "PeerStyleRecurseAndOneFileSystem", {"-rx", "$/A", "$/B"}, 0, true, " $/B/copy.txt"},
        StatusCase{"BadSize", {"--min-size=1X", "$/A"}, 2, false, "invalid size '1X'"},
        StatusCase{"BadDepth", {"--max-depth=x", "$/A"}, 2, false, "invalid depth 'x'"},
        StatusCase{"UnknownLetterInGroup", {"-fz", "$/A"}, 2, false, "unknown option -z in -fz"},
        StatusCase{"UnknownLetterHint",
                   {"$/A", "-y*.tmp"},
                   2,
                   false,
                   "goes after '--' or -e: -- '-y*.tmp', or -e 'y*.tmp'\n"},
        StatusCase{"ListOptionTakesTheRest", {"$/A", "-l*"}, 1, false, "list file '*'"},
        StatusCase{"AmbiguousOption", {"--n", "$/A"}, 2, false, "--n is ambiguous"},
        StatusCase{"MissingValue", {"$/A", "--log"}, 2, false, "--log needs a file name"},
        StatusCase{"MissingPattern", {"$/A", "-e"}, 2, false, "-e needs a pattern"},
        StatusCase{"MissingListFile",
                   {"--list", "none.lst", "$/A"},
                   1,
                   false,
                   "cannot read the folder list file 'none.lst': No such file or directory"},
        StatusCase{"ListFileIsAFolder", {"--list", "A"}, 1, false, "list file 'A': Is a directory"},
        // A list on standard input, or any file that reads as a stream.
        StatusCase{"ListFromStandardInput", {"-l", "-"}, 0, true, " $/B/copy.txt", "$/A\n$/B\n"},
        StatusCase{"ListFromDevStdin",
                   {"--list=/dev/stdin", "-q"},
                   0,
                   true,
                   " $/B/copy.txt",
                   "\xef\xbb\xbf$/A\r\n$/B"},
        StatusCase{"EmptyStandardInput", {"-l", "-"}, 2, false, "no folder to scan"},
        // Cut at the NUL, the line would name the current folder, which holds a copy.
        StatusCase{"ListWithANul",
                   {"-l", "-"},
                   1,
                   false,
                   "twinnow-scan: cannot read the folder list file '-': line 2 holds a NUL "
                   "character (UTF-16 text needs a byte-order mark)\n",
                   std::string("$/B\n\0$/A\n", 9)},
        StatusCase{"NoEntry", {}, 2, false, "no folder to scan"},
        StatusCase{"OnlyOptions", {"-q", "--fast"}, 2, false, "Usage: twinnow-scan"},
        StatusCase{"OnlyPatterns", {"+*.txt", "-*.tmp"}, 2, false, "no folder to scan"},
        StatusCase{"OnlyMissingFolders",
                   {"$/none"},
                   1,
                   false,
                   "cannot find the folder '$/none': No such file or directory"},
        StatusCase{"BadFormat", {"--format=xml", "$/A"}, 2, false, "unknown format 'xml'"},
        StatusCase{"BadThreads", {"-j", "0", "$/A"}, 2, false, "invalid thread count '0'"},
        StatusCase{"Help", {"--help"}, 0, true, "Usage: twinnow-scan [OPTION]... [--] ENTRY..."},
        StatusCase{"HelpNamesWhereBugsGo", {"--he"}, 0, true, "\nReport bugs to: <"},
        StatusCase{"HelpNamesTheHomePage", {"-h"}, 0, true, "home page: <https://"},
        StatusCase{"Version", {"--version"}, 0, true, "twinnow-scan (Twinnow) 1."},
        StatusCase{"VersionNamesTheLicence", {"-V"}, 0, true, "\nLicense MIT (Expat)"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// Output that cannot be written is an error with the system's reason, also for the texts of
// --help and --version.
TEST_F(ScanTest, FailedOutputIsAnErrorWithItsReason) {
  const std::vector<std::string> cases[] = {{root_.string()}, {"--help"}, {"-V"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.front());
    const ProcessResult result =
        runProcess(TWINNOW_SCAN_PATH, args, root_, scratch_, {}, "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(": No space left on device\n"), std::string::npos) << result.err;
  }
}

TEST_F(ScanTest, ListFromAFifo) {
  const fs::path fifo = scratch_ / "list.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::ofstream(fifo) << root_.string() << "/A\n" << root_.string() << "/B\n";
  });
  const ProcessResult result = scan({"-q", "--no-zero", "-l", fifo.string()});
  writer.join();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, lines({">$/A/keep.txt", " $/B/copy.txt"}));
}

TEST_F(ScanTest, MissingMd5ModuleStopsBeforeTheRun) {
  const fs::path alone = tmp_.makeDir("alone");
  fs::copy_file(TWINNOW_SCAN_PATH, alone / "twinnow-scan");

  const ProcessResult result =
      runProcess((alone / "twinnow-scan").string(), {root_.string()}, root_, scratch_);

  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("I'm missing the file 'libaamd532.so'"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
}

// Sparse files: large enough that hashing one takes a while, yet they take no disk space.
void makeSparse(const fs::path& path, std::uintmax_t size) {
  std::ofstream(path).close();
  fs::resize_file(path, size);
}

TEST_F(ScanTest, InterruptAbandonsTheGroupInProgress) {
  const fs::path slow = tmp_.makeDir("slow");
  tmp_.writeFile("slow/s1", "small");
  tmp_.writeFile("slow/s2", "small");
  // Comparing this pair takes seconds even with every core reading.
  constexpr std::uintmax_t kGiB = 1024 * kMiB;
  makeSparse(slow / "a1", 64 * kGiB);
  makeSparse(slow / "a2", 64 * kGiB);
  makeSparse(slow / "b1", 64 * kGiB + 4096);
  makeSparse(slow / "b2", 64 * kGiB + 4096);

  // The first status text shows that the run has begun, with Ctrl-C caught. The pause puts the
  // signal inside the comparison of the first large pair rather than in the brief listing
  // before it, even when the scanner was held up after writing the text.
  const ProcessResult result = runProcess(
      TWINNOW_SCAN_PATH, {slow.string()}, root_, scratch_, [](pid_t pid, const fs::path& err) {
        testing::waitForContent(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, SIGINT);
      });

  EXPECT_EQ(result.status, 130) << result.err;
  const std::string slowText = slow.string();
  EXPECT_EQ(result.out, ">" + slowText + "/s1\n " + slowText + "/s2\n");
  EXPECT_NE(result.err.find("cancel..."), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Cancel!"), std::string::npos) << result.err;
}

// The first Ctrl-C ends a comparison within moments, so which of the two ends the run is down
// to timing; either way it ends interrupted and the printed lines are written.
TEST_F(ScanTest, SecondInterruptKeepsThePrintedLines) {
  const fs::path slow = tmp_.makeDir("slow");
  tmp_.writeFile("slow/s1", "small");
  tmp_.writeFile("slow/s2", "small");
  constexpr std::uintmax_t kGiB = 1024 * kMiB;
  makeSparse(slow / "a1", 64 * kGiB);
  makeSparse(slow / "a2", 64 * kGiB);

  // The small pair is printed (into a file: fully buffered) before the long comparison begins.
  const ProcessResult result = runProcess(
      TWINNOW_SCAN_PATH, {slow.string()}, root_, scratch_, [](pid_t pid, const fs::path& err) {
        testing::waitForContent(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, SIGINT);
      });

  EXPECT_EQ(result.status, 130) << result.err;
  const std::string slowText = slow.string();
  EXPECT_EQ(result.out, ">" + slowText + "/s1\n " + slowText + "/s2\n");
}

}  // namespace
}  // namespace twinnow
#endif  // _WIN32
