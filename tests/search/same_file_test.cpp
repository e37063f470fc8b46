// One file under several names (hard links) within a size group: read once, and listed exactly
// as that many copies of it would be.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "search/hash.h"

namespace twinnow::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::u16string>;
using EngineTest = EngineFixture;

struct Name {
  std::string path;
  // The content, or the earlier name this one is a hard link of ("=a/f").
  std::string content;
};

struct SameFileCase {
  const char* name;
  std::vector<Name> names;
  // How often each file (by its first name) is opened in all, under whichever names: as often
  // as one copy of it would be, and a file read whole not again for its MD5 text.
  std::map<std::string, int> opens;
  // Names whose every open fails.
  std::set<std::string> unopenable = {};
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

std::string big(char fill, char last) {
  std::string text(3 * kWholeReadLimit, fill);
  text.back() = last;
  return text;
}

class SameFileTest : public EngineFixture, public ::testing::WithParamInterface<SameFileCase> {
 protected:
  // The case's names below `root`: as hard links, or as copies of what they link.
  void writeTree(const std::string& root, bool linked) {
    std::map<std::string, std::string> contents;
    for (const Name& n : GetParam().names) {
      const std::string path = root + "/" + n.path;
      if (!n.content.starts_with("=")) {
        write(path, n.content);
        contents[n.path] = n.content;
      } else if (linked) {
        fs::create_directories(fs::path(tmp.path() / path).parent_path());
        fs::create_hard_link(tmp.path() / (root + "/" + n.content.substr(1)), tmp.path() / path);
      } else {
        write(path, contents[n.content.substr(1)]);
      }
      if (GetParam().unopenable.count(n.path) != 0) platform.failOpen(at(path));
    }
  }
  bool walkGivesIdentities() const {
    return !result().files().empty() && result().files()[0].id.known;
  }
  Lines linesOf(const std::string& root, bool fast) {
    observer = RecordingObserver{};
    request.fast = fast;
    run({at(root)});
    Lines lines;
    // Named as below the other root, to compare the two.
    for (const std::u16string& l : observer.lines) {
      lines.push_back(l.substr(0, 1) + u"<root>" + l.substr(1 + at(root).size()));
    }
    return lines;
  }
};

TEST_P(SameFileTest, IsReadOnceAndListedAsCopiesWouldBe) {
  const SameFileCase& c = GetParam();
  writeTree("linked", true);
  writeTree("copied", false);
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "full");
    const Lines copied = linesOf("copied", fast);
    std::map<std::string, int> before;
    for (const Name& n : c.names) before[n.path] = platform.opensOf(at("linked/" + n.path));
    EXPECT_EQ(linesOf("linked", fast), copied);
    // Where the walk gives no file identity (the Windows families' listings), every name is a
    // file of its own, read as before.
    if (!walkGivesIdentities()) continue;

    // Opens by file, each under whichever of its names.
    std::map<std::string, int> opens;
    std::map<std::string, std::string> fileOf;
    for (const Name& n : c.names) {
      const std::string file = n.content.starts_with("=") ? fileOf[n.content.substr(1)] : n.path;
      fileOf[n.path] = file;
      opens[file] += platform.opensOf(at("linked/" + n.path)) - before[n.path];
    }
    for (const auto& [file, count] : c.opens) EXPECT_EQ(opens[file], count) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameFileTest,
    ::testing::Values(
        SameFileCase{"TwoNamesAloneInTheirSize", {{"a/f", "one"}, {"b/g", "=a/f"}}, {{"a/f", 1}}},
        SameFileCase{"TwoNamesAndACopy",
                     {{"a/f", "two!"}, {"b/g", "=a/f"}, {"c/h", "two!"}},
                     {{"a/f", 1}, {"c/h", 1}}},
        // Two runs in one size group, ordered by their MD5 texts: made from the comparing read.
        SameFileCase{
            "TwoFilesOfTwoNamesEach",
            {{"a/p", "AAAA"}, {"b/p", "=a/p"}, {"a/q", "BBBB"}, {"c/q", "=a/q"}, {"c/r", "CCCC"}},
            {{"a/p", 1}, {"a/q", 1}, {"c/r", 1}}},
        SameFileCase{
            "ThreeNamesBesideACopyAndAnother",
            {{"a/f", "xyz1"}, {"b/f", "=a/f"}, {"c/f", "=a/f"}, {"d/f", "xyz1"}, {"d/g", "xyz2"}},
            {{"a/f", 1}, {"d/f", 1}, {"d/g", 1}}},
        // Opened for each of its three stages, and hashed once more for the order of the runs.
        SameFileCase{
            "LargeFilesOfTwoNamesEach",
            {{"a/f", big('x', '1')}, {"b/f", "=a/f"}, {"a/g", big('x', '2')}, {"b/g", "=a/g"}},
            {{"a/f", 4}, {"a/g", 4}}},
        SameFileCase{"EveryNameUnopenable",
                     {{"a/f", "gone"}, {"b/f", "=a/f"}, {"c/f", "gone"}},
                     {},
                     {"a/f", "b/f"}},
        // A failure of one name alone (a path too long to open): the other names are read.
        SameFileCase{"OneNameUnopenable",
                     {{"a/f", "half"}, {"b/f", "=a/f"}, {"c/f", "=a/f"}, {"d/g", "half"}},
                     {},
                     {"a/f"}}),
    [](const ::testing::TestParamInfo<SameFileCase>& info) {
      return std::string(info.param.name);
    });

// The file is read under its first name; the others are opened only where that one fails. So a
// failure a later name alone would meet (a name swapped meanwhile) goes unseen, and that name is
// listed with the file it named when the walk listed it.
TEST_F(EngineTest, ANameNeverOpenedIsListedWithItsFile) {
  write("a/f", "lone");
  fs::create_directories(tmp.path() / "b");
  fs::create_hard_link(tmp.path() / "a/f", tmp.path() / "b/f");
  platform.failOpen(at("b/f"));
  run({at()});
  if (result().files().empty() || !result().files()[0].id.known) {
    GTEST_SKIP() << "the walk gives no file identity here: each name is read as a file";
  }
  EXPECT_EQ(observer.lines, (Lines{line(u'>', "a/f"), line(u' ', "b/f")}));
  EXPECT_EQ(platform.opensOf(at("b/f")), 0);
}

}  // namespace
}  // namespace twinnow::testing
