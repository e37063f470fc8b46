#include "util/lower_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace twinnow {

namespace {

// A run of code points that lower-case by one offset: every `step`-th one from `first` to
// `last` (step 2 covers the alternating upper/lower pairs of the Latin and Cyrillic blocks).
struct CaseRun {
  char16_t first;
  char16_t last;
  std::uint8_t step;
  std::int32_t offset;
};

constexpr CaseRun kRuns[] = {
#include "util/lower_case_table.inc"
};

constexpr bool runsAreOrdered() {
  for (std::size_t i = 1; i < std::size(kRuns); ++i) {
    if (kRuns[i].first <= kRuns[i - 1].last) return false;
  }
  return true;
}
static_assert(runsAreOrdered(), "lookup needs the runs sorted and disjoint");

char16_t lowerCodeUnit(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  // The last run that starts at or below c.
  const CaseRun* run =
      std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                       [](char16_t code, const CaseRun& r) { return code < r.first; });
  if (run == std::begin(kRuns)) return c;
  --run;
  if (c > run->last || (c - run->first) % run->step != 0) return c;
  return static_cast<char16_t>(c + run->offset);
}

}  // namespace

std::u16string lowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = lowerCodeUnit(c);
  return out;
}

}  // namespace twinnow
