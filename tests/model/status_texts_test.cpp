#include "model/status_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace twinnow {
namespace {

// Each stage's text, as the status line and the scanner show it.
TEST(StatusTexts, EachStageIsSpeltWithItsNumbers) {
  const struct {
    Progress where;
    std::u16string text;
  } cases[] = {
      {{Stage::kListing, 12}, u"listing files (12)..."},
      {{Stage::kExcluded, 0}, u"exluded (0)..."},
      {{Stage::kSortingBySize}, u"sort by size..."},
      {{Stage::kSortingBySize, 7, 9}, u"sort by size..."},
      {{Stage::kComparingSizes, 3, 99}, u"comparing (3/99)..."},
      {{Stage::kComparingFiles, -1, -1}, u"comparing files (-1/-1)..."},
      {{Stage::kHashing, 0, 0}, u"hashing (0/0)..."},
  };
  for (const auto& c : cases) EXPECT_EQ(statusText(c.where), c.text);
}

}  // namespace
}  // namespace twinnow
