#ifndef TWINNOW_SEARCH_PASSED_OVER_H_
#define TWINNOW_SEARCH_PASSED_OVER_H_

#include <functional>
#include <string>

#include "files/walker.h"
#include "search/search.h"

namespace twinnow {

// The walk's reports for a run: each is counted in the result's PassedOver and handed to the
// observer in plain form. Nothing is reported once the run is cancelled.
WalkReports passedOverReports(SearchContext& ctx);

// Folders not listed are named up to this many, counted beyond.
inline constexpr std::int32_t kNamedNotListed = 3;

// The counts and names for the end of the status text, for example "folder not found: /mnt/x,
// 2 links out of the listed folders not followed, folder not listed: /home/me/locked/"; empty
// when nothing was passed over.
std::u16string passedOverText(const PassedOver& counts);

// One line on what a wipe that never ended had left (SearchObserver::holdRecovered), each path
// as `quoted` spells it: "restored 'P' from an interrupted wipe", "'P' is still held at 'H' by
// an interrupted wipe: REASON", or "'H' was left by an interrupted wipe and could not be put
// back: REASON".
std::u16string holdRecoveredText(
    const std::u16string& path, const std::u16string& leftAt, const std::u16string& reason,
    const std::function<std::u16string(const std::u16string&)>& quoted);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_PASSED_OVER_H_
