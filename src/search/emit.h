#ifndef TWINNOW_SEARCH_EMIT_H_
#define TWINNOW_SEARCH_EMIT_H_

#include <cstdint>
#include <string>

#include "search/search.h"

namespace twinnow {

// One result line: marker + plain path. Appended to the live log (when set) and to liOutput
// with `index` as its item data. The text-file slot is closed on every call. When the log
// cannot be opened or written, logging stops (sLogPath empty) and the window is told. When the
// list is full the line goes to the log only and the run is cancelled.
void emitLine(SearchContext& ctx, const std::u16string& marker, const std::u16string& path,
              std::int32_t index);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_EMIT_H_
