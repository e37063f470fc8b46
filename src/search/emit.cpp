#include "search/emit.h"

namespace twinnow {

void emitLine(SearchContext& ctx, const std::u16string& marker, const std::u16string& path,
              std::int32_t index) {
  const std::u16string line = marker + ctx.fs.rules().plainForm(path);

  // Open and close per line, so the log is complete after every line. A file another command
  // left in the slot is closed first rather than costing this line.
  ctx.textFile.close();
  if (!ctx.state.sLogPath.empty()) {
    const bool written =
        ctx.textFile.openAppend(ctx.state.sLogPath) && ctx.textFile.writeLine(line);
    ctx.textFile.close();
    if (!written) {
      // A log with holes would pass for a complete one: stop logging and say so.
      const std::u16string failed = ctx.fs.rules().plainForm(ctx.state.sLogPath);
      ctx.state.sLogPath.clear();
      ctx.window.logFailed(failed);
    }
  }

  ListBox& list = ctx.window.liOutput();
  if (list.listCount() >= ctx.state.lListCap) {
    // The first line that finds the list full cancels; the rest of the group is only counted,
    // without a status (and its event round) per line.
    ++ctx.state.linesPastFullList;
    if (ctx.state.listFull) return;
    ctx.state.listFull = true;
    ctx.window.btCancel_Click();
    ctx.window.showStatusNow(u"cancel (over 32767 elements)...");
    return;
  }
  list.addItem(line);
  list.setItemData(list.listCount() - 1, index);
}

}  // namespace twinnow
