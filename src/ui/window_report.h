#ifndef TWINNOW_UI_WINDOW_REPORT_H_
#define TWINNOW_UI_WINDOW_REPORT_H_

#include <cstdint>
#include <string>

#include "search/result.h"
#include "ui/window_search.h"

namespace twinnow {

// What the window's title says a finished run did. The status line is the entry field, so it
// goes to the title (a wipe's tally: wipeSummary in model/outcome_texts.h).

// A run's sets, their duplicates and the bytes the duplicates hold, with how it ended.
std::u16string runSummary(const SearchResult& result, WindowSearch::RunEnd end);

}  // namespace twinnow

#endif  // TWINNOW_UI_WINDOW_REPORT_H_
