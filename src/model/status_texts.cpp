/*
 * Builds the UTF-16 text for a progress report: headOf picks the fixed words of the stage, and
 * statusText appends the number, the total if there is one, and the closing bracket.
 */
#include "model/status_texts.h"

#include <string_view>

#include "util/utf8.h"

namespace twinnow {
namespace {

std::u16string_view headOf(Stage stage) {
  switch (stage) {
    case Stage::kListing:
      return u"listing files (";
    case Stage::kExcluded:
      return u"exluded (";
    case Stage::kSortingBySize:
      return u"sort by size...";
    case Stage::kComparingSizes:
      return u"comparing (";
    case Stage::kComparingFiles:
      return u"comparing files (";
    case Stage::kHashing:
      return u"hashing (";
  }
  return u"";
}

}  // namespace

std::u16string statusText(const Progress& where) {
  std::u16string spelt(headOf(where.stage));
  // This head is already complete; those of the other stages end in an open bracket that the last
  // append closes.
  if (where.stage == Stage::kSortingBySize) return spelt;
  spelt += u16(std::to_string(where.number));
  if (where.total) {
    spelt += u'/';
    spelt += u16(std::to_string(*where.total));
  }
  spelt += u")...";
  return spelt;
}

}  // namespace twinnow
