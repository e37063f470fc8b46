#include "ui/folder_list_commands.h"

#include <algorithm>

#include "model/add_rule.h"
#include "ui/main_window.h"
#include "ui/sort_strings.h"
#include "ui/window_search.h"
#include "util/path_helpers.h"

namespace twinnow {

namespace {

constexpr std::uint32_t kBrowseFlags = 81;  // file-system folders, edit box, new style

void exchange(ListBox& list, std::int32_t a, std::int32_t b) {
  const std::u16string text = list.text(a);
  list.setText(a, list.text(b));
  list.setText(b, text);
}

}  // namespace

AddDecision decideAdd(const std::u16string& typed, const ListBox& entries, const PathRules& rules) {
  return decideAdd(
      typed,
      [&entries](const std::u16string& text) {
        for (std::int32_t i = 0; i < entries.listCount(); ++i) {
          if (entries.text(i) == text) return true;
        }
        return false;
      },
      rules);
}

void addCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const AddDecision decision = decideAdd(window.txDir().text(), list, window.fs().rules());
  if (decision.outcome == AddOutcome::kNothing) return;
  if (decision.outcome == AddOutcome::kAppend) {
    list.addItem(decision.entry);
    window.txDir().setText(u"");
  }
  window.setListExtent(list);
}

void removeCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::int32_t index = list.listIndex();
  if (index < 0 || index >= list.listCount()) return;
  window.txDir().setText(list.text(index));
  list.removeItem(index);
  // The entry that took its place, else the new last one (-1 when none is left).
  list.setListIndex(std::min(index, list.listCount() - 1));
}

void moveUpCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::int32_t index = list.listIndex();
  if (index <= 0 || index >= list.listCount()) return;
  exchange(list, index, index - 1);
  list.setListIndex(index - 1);
}

void moveDownCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::int32_t index = list.listIndex();
  if (index < 0 || index >= list.listCount() - 1) return;
  exchange(list, index, index + 1);
  list.setListIndex(index + 1);
}

void reverseCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::int32_t n = list.listCount();
  if (n < 2) return;
  const std::int32_t selected = list.listIndex();
  for (std::int32_t i = 0; i <= (n - 1) / 2; ++i) exchange(list, i, n - 1 - i);
  if (selected >= 0) list.setListIndex(selected);
}

void sortCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::int32_t selected = list.listIndex();
  StrList entries;
  listToStrList(list, entries);
  sortStrings(entries, false, entries.lastIndex());
  strListToList(entries, list);
  if (selected >= 0) list.setListIndex(selected);
}

void clearListCommand(MainWindow& window) {
  if (window.services().msgBox(u"Clear list?", kMbYesNo | kMbIconQuestion, window.sTitle()) ==
      kIdYes) {
    window.liDir().clear();
  }
}

void browseCommand(MainWindow& window) {
  window.txDir().setText(browseFolder(window.services(), u"", kBrowseFlags));
}

std::u16string browseFolder(ToolkitServices& services, const std::u16string& title,
                            std::uint32_t flags) {
  return cutNul(services.browseForFolder(title, flags));
}

std::u16string patternPrompt(bool include, const PathRules& rules) {
  std::u16string examples = include ? u"eg. *\\temp\\*  *\\thumbs.db  *.mp4  *.mkv  *.avi"
                                    : u"eg. *\\temp\\*   *\\thumbs.db   *.ini";
  std::replace(examples.begin(), examples.end(), u'\\', rules.separator());
  return std::u16string(u"* = none or any chars\r\n? = one char\r\n# = one digit\r\n") +
         u"[CHARLIST] = one char out of CHARLIST eg. [a-d]\r\n" +
         u"[!CHARLIST] = one char NOT of CHARLIST eg. [!e-g]\r\n" + examples;
}

void patternCommand(MainWindow& window, bool include) {
  const std::u16string answer = window.services().inputBox(
      patternPrompt(include, window.fs().rules()), include ? u"Include filter" : u"Exclude filter");
  if (answer.empty()) return;
  window.txDir().setText((include ? u"+" : u"-") + answer);
  addCommand(window);
}

}  // namespace twinnow
