#include "search/emit.h"

namespace twinnow {

void emitLine(SearchContext& ctx, char16_t marker, const std::u16string& path, std::int32_t index) {
  const std::u16string plain = ctx.fs.rules().plainForm(path);

  // Open and close per line, so the log is complete after every line. A file another command
  // left in the slot is closed first rather than costing this line.
  ctx.textFile.close();
  if (!ctx.logPath.empty()) {
    const bool written = ctx.textFile.openAppend(ctx.logPath) &&
                         ctx.textFile.writeLine(std::u16string(1, marker) + plain);
    const Status failure = ctx.textFile.writeFailure();
    ctx.textFile.close();
    if (!written) {
      // A log with holes would pass for a complete one: stop logging and say so.
      const std::u16string failed = ctx.fs.rules().plainForm(ctx.logPath);
      ctx.logPath.clear();
      ctx.observer.logFailed(failed, failure);
    }
  }
  ctx.observer.line(marker, plain, index);
}

}  // namespace twinnow
