/*
 * Turns the long-form paths that records hold into plain ones for the observer.
 */
#include "search/emit.h"

namespace twinnow {

void emitLine(SearchContext& ctx, char16_t marker, const std::u16string& path, std::int32_t index) {
  ctx.observer.line(marker, ctx.fs.rules().plainForm(path), index);
}

}  // namespace twinnow
