#ifndef TWINNOW_SEARCH_EMIT_H_
#define TWINNOW_SEARCH_EMIT_H_

#include <cstdint>
#include <string>

#include "search/search.h"

namespace twinnow {

// One result line: marker + plain path, naming record `index`, handed to the observer.
void emitLine(SearchContext& ctx, char16_t marker, const std::u16string& path, std::int32_t index);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_EMIT_H_
