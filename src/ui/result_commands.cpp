#include "ui/result_commands.h"

#include <algorithm>

#include "files/path_normalize.h"
#include "ui/list_files.h"
#include "ui/main_window.h"
#include "ui/save_target.h"
#include "util/path_helpers.h"

namespace twinnow {

namespace {

constexpr std::size_t kPromptLimit = 1023;

// The record a line names, or nullptr when its index lies outside the table (no crash for a
// line that does not come from the last run).
const tFileRec* recordOf(MainWindow& window, std::int32_t line) {
  const ListBox& list = window.liOutput();
  const SearchState& state = window.state();
  const std::vector<tFileRec>& table =
      list.text(line).starts_with(u'0') ? state.aZeroFiles : state.aFiles;
  const std::int32_t index = list.itemData(line);
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return nullptr;
  return &table[index];
}

void wipeLine(MainWindow& window, std::int32_t line) {
  if (const tFileRec* record = recordOf(window, line)) window.wipeFile(record->sPath);
}

bool confirm(MainWindow& window, const std::u16string& prompt, const std::u16string& title) {
  return window.services().msgBox(prompt, kMbYesNo | kMbIconQuestion, title) == kIdYes;
}

}  // namespace

void showLineCommand(MainWindow& window) {
  if (window.busy()) return;
  const std::int32_t line = window.liOutput().listIndex();
  if (line < 0 || line >= window.liOutput().listCount()) return;
  if (const tFileRec* record = recordOf(window, line)) {
    window.txDir().setText(fromLongPath(record->sPath, window.fs().bIsNT()));
  }
}

void wipeOneCommand(MainWindow& window) {
  ListBox& list = window.liOutput();
  const std::int32_t line = list.listIndex();
  if (line < 0 || line >= list.listCount()) return;
  const std::u16string text = list.text(line);
  std::u16string prompt = u"Do you want to wipe this file?\r" + text.substr(1);
  if (prompt.size() > kPromptLimit) prompt.resize(kPromptLimit);
  if (!confirm(window, prompt, u"Twinnow")) return;

  wipeLine(window, line);
  if (text.starts_with(u'>') && line < list.listCount() - 1) {
    std::u16string next = list.text(line + 1);
    if (next.starts_with(u' ')) {
      next.front() = u'>';
      list.setText(line + 1, next);
    }
  }
  list.removeItem(line);
  // The line that took its place, else the new last one (-1 when none is left).
  list.setListIndex(std::min(line, list.listCount() - 1));
}

void wipeZeroCommand(MainWindow& window) {
  if (!confirm(window, u"Do you want to wipe ALL 0-byte files?", u"Twinnow")) return;
  ListBox& list = window.liOutput();
  while (list.listCount() > 0 && list.text(0).starts_with(u'0')) {
    wipeLine(window, 0);
    list.removeItem(0);
  }
}

void wipeDuplicatesCommand(MainWindow& window) {
  if (!confirm(window, u"Do you want to wipe ALL dublicate files?", u"Twinnow")) return;
  ListBox& list = window.liOutput();
  std::int32_t i = 0;
  while (i < list.listCount()) {
    if (list.text(i).starts_with(u' ')) {
      wipeLine(window, i);
      list.removeItem(i);
    } else {
      ++i;
    }
  }
}

void saveLogCommand(MainWindow& window) {
  SearchState& state = window.state();
  const std::u16string defaultName = state.sLogPath.empty()
                                         ? window.services().exeName()
                                         : fromLongPath(state.sLogPath, window.fs().bIsNT());
  const std::u16string file = chooseSaveFile(window, defaultName, u"Save folder list...", u".txt");
  if (file.empty()) {
    state.sLogPath.clear();
    return;
  }
  state.sLogPath = normalizePath(window.fs(), file);
  writeListFile(window.textFile(), state.sLogPath, window.liOutput());
}

void clearLogCommand(MainWindow& window) {
  if (!confirm(window, u"Clear and delete log?", window.ui().fmMain->title())) return;
  SearchState& state = window.state();
  if (!state.sLogPath.empty()) window.fs().deleteFile(state.sLogPath);
  window.liOutput().clear();
}

}  // namespace twinnow
