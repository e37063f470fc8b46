#include "search/record_path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace twinnow {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Paths stored a byte a unit and two bytes a unit, around the boundary between the two (0xFF,
// 0x100) and where UTF-16 order differs from code point order (surrogates against U+E000).
const std::vector<std::u16string> kPaths = {
    u"",
    u"/a",
    u"/a/b",
    u"/a/b\u00E9",
    u"/a/b\u00FF",
    u"/a/b\u0100",
    u"/a/b\U0001F600",
    u"/a/b\uE000",
    u"/a/b\uFFFF",
    u"/a/bz",
    u"/a/\u00E9",
    u"/\u4E2D/x",
    std::u16string(u"/a\0b", 4),
};

TEST(RecordPathTest, StandsForItsTextInEveryComparison) {
  for (const std::u16string& a : kPaths) {
    const RecordPath path(a);
    std::u16string scratch;
    EXPECT_EQ(path.text(), a);
    EXPECT_EQ(path.view(scratch), a);
    EXPECT_EQ(path.size(), a.size());
    EXPECT_EQ(path.empty(), a.empty());
    for (const std::u16string& b : kPaths) {
      SCOPED_TRACE(std::to_string(a.size()) + " against " + std::to_string(b.size()));
      const int expected = sign(a.compare(b));
      EXPECT_EQ(sign(path.compare(RecordPath(b))), expected);
      EXPECT_EQ(sign(path.compareText(b)), expected);
      EXPECT_EQ(path == b, a == b);
      EXPECT_EQ(path.startsWith(b), a.starts_with(b));
    }
  }
}

TEST(RecordPathTest, CopiesAndMovesKeepTheText) {
  for (const std::u16string& a : kPaths) {
    RecordPath original(a);
    RecordPath copy(original);
    RecordPath assigned(u"/other");
    assigned = copy;
    RecordPath moved(std::move(copy));
    EXPECT_EQ(original.text(), a);
    EXPECT_EQ(assigned.text(), a);
    EXPECT_EQ(moved.text(), a);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from path is empty
    assigned = std::move(moved);
    EXPECT_EQ(assigned.text(), a);
  }
}

// What the hash cache copies of a path: its folder part, onto what a buffer holds already.
TEST(RecordPathTest, AppendsItsTextOrItsFolderPart) {
  std::vector<std::u16string> paths = kPaths;
  paths.insert(paths.end(), {u"C:\\a\\b", u"C:\\a\\b\u0100", u"/a\\b/c", u"name"});
  for (const std::u16string& a : paths) {
    SCOPED_TRACE(std::to_string(a.size()) + " units");
    const RecordPath path(a);
    const std::size_t cut = a.find_last_of(u"/\\");
    const std::size_t folder = cut == std::u16string::npos ? 0 : cut + 1;
    EXPECT_EQ(path.folderLength(), folder);
    for (const std::size_t count : {std::size_t{0}, folder, std::u16string::npos}) {
      std::u16string out = u"\u00E9x";
      path.appendTo(&out, count);
      EXPECT_EQ(out, u"\u00E9x" + a.substr(0, count));
    }
  }
}

}  // namespace
}  // namespace twinnow
