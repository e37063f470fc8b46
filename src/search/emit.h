#ifndef TWINNOW_SEARCH_EMIT_H_
#define TWINNOW_SEARCH_EMIT_H_

#include <cstdint>
#include <string>

#include "search/search.h"

namespace twinnow {

// One result line: marker + plain path, naming record `index`. Appended to the live log (when
// there is one), then handed to the observer. The text-file slot is closed on every call. When
// the log cannot be opened or written, logging stops for the rest of the run and the observer
// is told, before the line.
void emitLine(SearchContext& ctx, char16_t marker, const std::u16string& path, std::int32_t index);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_EMIT_H_
