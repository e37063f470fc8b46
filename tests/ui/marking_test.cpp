// Which copy of a set is kept, and the order of the result lines, through the Run command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace twinnow::testing {
namespace {

using Lines = std::vector<std::u16string>;

struct MarkingCase {
  const char* name;
  // Folder-list entries: "@" stands for the temporary folder.
  std::vector<std::string> entries;
  std::vector<std::pair<std::string, std::string>> files;
  // Expected lines: marker followed by the path below the temporary folder.
  std::vector<std::string> lines;
};

void PrintTo(const MarkingCase& c, std::ostream* os) { *os << c.name; }

class MarkingTest : public RunFixture, public ::testing::WithParamInterface<MarkingCase> {};

TEST_P(MarkingTest, KeepsTheCopyOfTheFirstListedFolder) {
  const MarkingCase& c = GetParam();
  for (const auto& [path, content] : c.files) write(path, content);
  std::vector<std::u16string> entries;
  for (std::string e : c.entries) {
    if (const auto at = e.find('@'); at != std::string::npos) {
      e.replace(at, 1, tmp.path().string());
    }
    entries.push_back(platform.fromNarrow(std::filesystem::path(e).make_preferred().string()));
  }
  run(entries);

  Lines expected;
  for (const std::string& l : c.lines) expected.push_back(line(l[0], l.substr(1)));
  EXPECT_EQ(window.lines(), expected);
  expectItemDataNamesFiles();
  // The newest line is selected after each run of lines.
  EXPECT_EQ(window.output.listIndex(), window.output.listCount() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkingTest,
    ::testing::Values(
        MarkingCase{"OneEntrySmallestPathKept",
                    {"@"},
                    {{"b", "same"}, {"a", "same"}, {"c", "diff"}, {"lone", "unique size"}},
                    {">a", " b"}},
        MarkingCase{"SubfolderBeforeParent",
                    {"@/p/s", "@/p"},
                    {{"p/a", "same"}, {"p/s/b", "same"}, {"p/s/c", "same"}},
                    {">p/s/b", " p/s/c", " p/a"}},
        MarkingCase{"ParentBeforeSubfolder",
                    {"@/p", "@/p/s"},
                    {{"p/z", "same"}, {"p/s/b", "same"}},
                    {">p/s/b", " p/z"}},
        MarkingCase{"MembersOnlyBelowSecondRoot",
                    {"@/x", "@/y"},
                    {{"x/other", "four"}, {"y/b", "same"}, {"y/a", "same"}},
                    {">y/a", " y/b"}},
        MarkingCase{"FirstRootWinsOverPathOrder",
                    {"@/y", "@/x"},
                    {{"x/a", "same"}, {"y/z", "same"}},
                    {">y/z", " x/a"}},
        MarkingCase{
            "OneRootAndAnIncludeEntry", {"@", "+*"}, {{"b", "same"}, {"a", "same"}}, {">a", " b"}},
        // "a-x" sorts before "a/" and begins with the root's text, but lies outside it.
        MarkingCase{"SiblingWithTheRootsNameIsNotBelowIt",
                    {"@/a", "@"},
                    {{"a-x/f", "same"}, {"a/f", "same"}},
                    {">a/f", " a-x/f"}},
        MarkingCase{"SameFolderListedTwiceRecordsOnce",
                    {"@", "@/"},
                    {{"a", "same"}, {"b", "same"}},
                    {">a", " b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Larger hash text first: MD5("b") = 92eb..., MD5("c") = 4a8a..., MD5("a") = 0cc1...
TEST_F(MarkingTest, RunsComeInDescendingHashOrder) {
  for (const char* name : {"a1", "a2", "b1", "b2", "c1", "c2", "d"}) {
    write(name, std::string(1, name[0]));
  }
  run({at()});
  EXPECT_EQ(window.lines(), (Lines{line('>', "b1"), line(' ', "b2"), line('>', "c1"),
                                   line(' ', "c2"), line('>', "a1"), line(' ', "a2")}));
  expectItemDataNamesFiles();
}

TEST_F(MarkingTest, SizeGroupsComeInAscendingSizeAndFastModeAgrees) {
  write("big1", std::string(3000, 'x'));
  write("big2", std::string(3000, 'x'));
  write("small1", "xy");
  write("small2", "xy");
  const Lines expected{line('>', "small1"), line(' ', "small2"), line('>', "big1"),
                       line(' ', "big2")};
  run({at()});
  EXPECT_EQ(window.lines(), expected);
  window.fastMd5.setValue(1);
  run({at()});
  EXPECT_EQ(window.lines(), expected);
}

// On POSIX "\\" is part of a name: a root whose name ends in one covers only what lies below
// it, not a sibling whose name merely continues that text.
TEST_F(MarkingTest, PosixRootEndingInABackslashCoversOnlyItsOwnTree) {
  if (!platform.isPosix()) GTEST_SKIP() << "\\ is a separator here";
  write("a\\/z", "same");
  write("a\\!x/f", "same");  // "!" sorts before "/"
  run({at("a\\"), at()});
  EXPECT_EQ(window.lines(), (Lines{line('>', "a\\/z"), line(' ', "a\\!x/f")}));
}

// Two entries with one content: ordinary duplicates.
TEST_F(MarkingTest, HardLinksAreDuplicates) {
  write("f", "content");
  std::filesystem::create_hard_link(tmp.path() / "f", tmp.path() / "h");
  run({at()});
  EXPECT_EQ(window.lines(), (Lines{line('>', "f"), line(' ', "h")}));
}

// A folder reached again through a link to it names the same entries: recorded once, so that
// no file is ever listed as a duplicate of itself.
TEST_F(MarkingTest, FolderReachedThroughALinkIsRecordedOnce) {
  write("real/f", "same");
  write("real/g", "same");
  std::error_code error;
  std::filesystem::create_directory_symlink(tmp.path() / "real", tmp.path() / "link", error);
  if (error) GTEST_SKIP() << "no folder links here";
  run({at("real"), at("link")});
  EXPECT_EQ(window.lines(), (Lines{line('>', "real/f"), line(' ', "real/g")}));
  run({at()});
  ASSERT_EQ(window.lines().size(), 2u);
  EXPECT_EQ(search.result().files().size(), 2u);
}

}  // namespace
}  // namespace twinnow::testing
