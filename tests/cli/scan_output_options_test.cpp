// The scanner's summary, set orders, quoting and json as other programs read them, through the
// built twinnow-scan on real temporary trees.
// Spawns the program through POSIX calls; the Windows build runs it from its test script.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/scan_process.h"
#include "support/temp_dir.h"

namespace twinnow {
namespace {

namespace fs = std::filesystem;
using testing::fileContent;
using testing::ProcessResult;
using testing::runProcess;
using testing::TempDir;

class OutputOptionsTest : public ::testing::Test {
 protected:
  OutputOptionsTest() : root_(tmp_.makeDir("t")), scratch_(tmp_.makeDir("scratch")) {}

  ProcessResult scan(std::vector<std::string> args) {
    args.insert(args.begin(), "--no-cache");
    return runProcess(TWINNOW_SCAN_PATH, args, root_, scratch_);
  }

  TempDir tmp_;
  fs::path root_;
  fs::path scratch_;
};

// Sets that each order puts differently; the copy to keep is the one in A. In run order (by
// size) they are q, p, s, r.
class SetOrderTest : public OutputOptionsTest {
 protected:
  SetOrderTest() {
    add("m_q", std::string(3, 'q'), 4);    // 3 bytes, 5 files: 12 bytes in duplicates
    add("z_p", std::string(10, 'p'), 2);   // 10 bytes, 3 files: 20
    add("g_s", std::string(20, 's'), 1);   // 20 bytes, 2 files: 20, after p in run order
    add("a_r", std::string(100, 'r'), 1);  // 100 bytes, 2 files: 100
  }
  void add(const std::string& keep, const std::string& content, int duplicates) {
    tmp_.writeFile("t/A/" + keep, content);
    for (int i = 0; i < duplicates; ++i) {
      tmp_.writeFile("t/B/dup" + std::to_string(i) + "_" + content.substr(0, 1), content);
    }
  }
};

// The kept copies' names in the order `out` first names them.
std::vector<std::string> keptOrder(const std::string& out) {
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const char* name : {"m_q", "z_p", "g_s", "a_r"}) {
    const std::size_t at = out.find(name);
    if (at != std::string::npos) found.emplace_back(at, name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (const auto& [at, name] : found) names.push_back(name);
  return names;
}

struct OrderCase {
  const char* order;
  std::vector<std::string> kept;
};

TEST_F(SetOrderTest, EachOrderIsTheSameInEveryFormat) {
  const OrderCase cases[] = {
      {"run", {"m_q", "z_p", "g_s", "a_r"}},
      // Ties keep the run's order: p before s (20 bytes each), s before r (2 files each).
      {"size", {"a_r", "z_p", "g_s", "m_q"}},
      {"count", {"m_q", "z_p", "g_s", "a_r"}},
      {"path", {"a_r", "g_s", "m_q", "z_p"}},
  };
  for (const OrderCase& c : cases) {
    for (const char* format : {"lines", "fdupes", "csv", "json"}) {
      SCOPED_TRACE(std::string(c.order) + " " + format);
      const ProcessResult result = scan(
          {"-q", std::string("--sort=") + c.order, std::string("--format=") + format, "A", "B"});
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(keptOrder(result.out), c.kept) << result.out;
    }
  }
}

// Sorted lines are whole sets still, the kept copy first, and the files of no set come first
// as in the run's order.
TEST_F(SetOrderTest, SortedLinesKeepEachSetTogether) {
  tmp_.writeFile("t/A/empty", "");
  const ProcessResult result = scan({"-q", "--sort=size", "A", "B"});
  const std::string a = (root_ / "A").string();
  const std::string b = (root_ / "B").string();
  EXPECT_EQ(result.out, "0" + a + "/empty\n>" + a + "/a_r\n " + b + "/dup0_r\n>" + a + "/z_p\n " +
                            b + "/dup0_p\n " + b + "/dup1_p\n>" + a + "/g_s\n " + b + "/dup0_s\n>" +
                            a + "/m_q\n " + b + "/dup0_q\n " + b + "/dup1_q\n " + b + "/dup2_q\n " +
                            b + "/dup3_q\n");
}

struct SummaryCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;  // "*" for the result lines, not looked at
  std::string errEnd;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class SummaryTest : public SetOrderTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTest, GoesToStandardErrorUnlessQuietOrAskedForAlone) {
  const SummaryCase& c = GetParam();
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"A", "B"});
  const ProcessResult result = scan(args);
  EXPECT_EQ(result.status, 0) << result.err;
  if (c.out != "*") {
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_TRUE(result.err.ends_with(c.errEnd)) << result.err;
  if (c.errEnd.empty()) {
    EXPECT_EQ(result.err.find("in duplicates"), std::string::npos) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryTest,
    ::testing::Values(
        SummaryCase{"AfterTheStatus", {}, "*", "\n4 sets, 8 duplicates, 152 bytes in duplicates\n"},
        SummaryCase{
            "Fdupes", {"--format=fdupes"}, "*", "4 sets, 8 duplicates, 152 bytes in duplicates\n"},
        SummaryCase{"Quiet", {"-q"}, "*", ""},
        SummaryCase{"Alone", {"-m"}, "4 sets, 8 duplicates, 152 bytes in duplicates\n", ""},
        SummaryCase{"AloneQuiet",
                    {"-qm", "--format=fdupes"},
                    "4 sets, 8 duplicates, 152 bytes in duplicates\n",
                    ""},
        SummaryCase{"AloneAsJson",
                    {"-m", "--format=json"},
                    "{\"version\":1,\"summary\":{\"sets\":4,\"duplicates\":8,\"bytes\":152}}\n",
                    ""},
        // What is left out is not counted.
        SummaryCase{"WithoutLinks",
                    {"--omit-hardlinks", "-m", "-i", "*_p"},
                    "1 set, 2 duplicates, 20 bytes in duplicates\n",
                    ""}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

struct QuotingCase {
  const char* name;
  std::vector<std::string> args;
  bool quoted;
};

// Output that is not a terminal: fdupes and csv give names as they are unless asked, lines
// quote unless asked not to.
TEST_F(OutputOptionsTest, QuotingFollowsTheFormatUnlessChosen) {
  tmp_.writeFile("t/C/a\nb", "twin");
  tmp_.writeFile("t/C/e\x1b[m", "twin");
  const std::string c = (root_ / "C").string();
  const QuotingCase cases[] = {
      {"lines", {}, true},
      {"lines literal", {"--quoting=literal"}, false},
      {"fdupes", {"--format=fdupes"}, false},
      {"fdupes shell", {"--format=fdupes", "--quoting", "shell"}, true},
      {"csv", {"--format=csv"}, false},
      {"csv shell", {"--format=csv", "--quoting=shell"}, true},
  };
  for (const QuotingCase& q : cases) {
    SCOPED_TRACE(q.name);
    std::vector<std::string> args = q.args;
    args.insert(args.end(), {"-q", "C"});
    const ProcessResult result = scan(args);
    EXPECT_EQ(result.status, 0) << result.err;
    const bool raw = result.out.find(c + "/a\nb") != std::string::npos &&
                     result.out.find(c + "/e\x1b[m") != std::string::npos;
    const bool shell = result.out.find("'" + c + "/a'$'\\n''b'") != std::string::npos &&
                       result.out.find("'" + c + "/e'$'\\033''[m'") != std::string::npos;
    EXPECT_EQ(shell, q.quoted) << result.out;
    EXPECT_EQ(raw, !q.quoted) << result.out;
  }
}

// Json with names that are not UTF-8, two of which read the same once their bytes are
// replaced, and control characters: each strict parser takes it, and the bytes come back.
class StrictJsonTest : public OutputOptionsTest {
 protected:
  StrictJsonTest() {
    for (const char* name : {"caf\xe9", "x\xff", "x\xfe", "tab\tesc\x1b", "ok"}) {
      tmp_.writeFile(std::string("t/J/") + name, "same bytes");
    }
    tmp_.writeFile("t/J/empty\x80", "");
    json_ = scratch_ / "out.json";
    const ProcessResult result = scan({"-q", "--format=json", "J"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::filesystem::copy_file(scratch_ / "stdout", json_);
  }

  // Runs `command` through the shell with $J the json file; skips without `tool`.
  void check(const std::string& tool, const std::string& command) {
    if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << "no " << tool << " to parse the json with";
    }
    const std::string line = "J='" + json_.string() + "'; " + command;
    EXPECT_EQ(std::system(line.c_str()), 0) << command << "\n" << fileContent(json_);
  }

  fs::path json_;
};

TEST_F(StrictJsonTest, PythonGetsEveryNameBackFromItsBytes) {
  check("python3",
        "python3 -c '"
        "import base64, json, os, sys\n"
        "doc = json.load(open(sys.argv[1], encoding=\"utf-8\", errors=\"strict\"))\n"
        "assert doc[\"version\"] == 1\n"
        "files = [doc[\"sets\"][0][\"keep\"]] + doc[\"sets\"][0][\"duplicates\"] + doc[\"empty\"]\n"
        "got = sorted(base64.b64decode(f[\"pathBytes\"]) if \"pathBytes\" in f\n"
        "             else f[\"path\"].encode() for f in files)\n"
        "want = sorted(os.path.join(os.fsencode(sys.argv[2]), n) for n in "
        "os.listdir(os.fsencode(sys.argv[2])))\n"
        "assert got == want, (got, want)\n"
        "assert all((\"pathBytes\" in f) == (\"\\ufffd\" in f[\"path\"]) for f in files)\n"
        "s = doc[\"summary\"]\n"
        "assert (s[\"sets\"], s[\"duplicates\"], s[\"bytes\"]) == (1, 4, 40), s\n"
        "' \"$J\" '" +
            (root_ / "J").string() + "'");
}

TEST_F(StrictJsonTest, JqReadsItAndKeepsNamesApart) {
  // Two names read alike; their bytes tell them apart.
  check("jq",
        "test \"$(jq -r '[.sets[0].duplicates[], .sets[0].keep | .pathBytes // empty] | "
        "unique | length' \"$J\")\" = 3");
}

TEST_F(StrictJsonTest, NodeReadsIt) {
  check("node",
        "node -e 'const d = JSON.parse(require(\"fs\").readFileSync(process.argv[1], \"utf8\"));"
        "if (d.version !== 1 || d.sets[0].duplicates.length !== 4) process.exit(1)' \"$J\"");
}

TEST_F(StrictJsonTest, PerlsStrictParserTakesIt) {
  check("json_pp", "json_pp -json_opt utf8,canonical <\"$J\" >/dev/null");
}

}  // namespace
}  // namespace twinnow
#endif
