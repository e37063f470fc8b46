#ifndef TWINNOW_SEARCH_PASSED_OVER_H_
#define TWINNOW_SEARCH_PASSED_OVER_H_

#include <string>

#include "files/walker.h"
#include "search/search.h"

namespace twinnow {

// The walk's reports for a run: each is counted in the run's PassedOver and handed to the
// window in plain form. Nothing is reported once the run is cancelled.
WalkReports passedOverReports(SearchContext& ctx);

// The counts for the end of the status text, for example "2 links out of the listed folders
// not followed, 1 folder not listed"; empty when nothing was passed over.
std::u16string passedOverText(const PassedOver& counts);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_PASSED_OVER_H_
