#ifndef TWINNOW_UI_WINDOW_REPORT_H_
#define TWINNOW_UI_WINDOW_REPORT_H_

#include <cstdint>
#include <string>

#include "search/result.h"
#include "ui/window_search.h"

namespace twinnow {

// What the window's title says a finished command did. The status line is the entry field, so
// these go to the title.

// A run's sets, their duplicates and the bytes the duplicates hold, with how it ended.
std::u16string runSummary(const SearchResult& result, WindowSearch::RunEnd end);

// What one wipe command did.
struct WipeTally {
  // Files the command set out to wipe, and those it deleted with the bytes they held.
  std::int32_t total = 0;
  std::int32_t wiped = 0;
  std::uint64_t freed = 0;
  // Files whose checks kept them (the message names the reasons).
  int kept = 0;
  bool cancelled = false;
};
std::u16string wipeSummary(const WipeTally& tally);

}  // namespace twinnow

#endif  // TWINNOW_UI_WINDOW_REPORT_H_
