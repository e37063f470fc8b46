/*
 * Applies an edit to the folder list first, then brings the list box into step with the folder
 * list's answer. The two must hold the same entries at the same positions, because an index read
 * from the box goes straight to the folder list and one that comes back is selected in the box.
 * New text travels through the entry field: browsing, the pattern prompt and a removal put it
 * there, and addCommand reads it from there.
 */
#include "ui/folder_list_commands.h"

#include <algorithm>
#include <optional>

#include "model/folder_list.h"
#include "ui/main_window.h"
#include "util/path_helpers.h"

namespace twinnow {

namespace {

constexpr std::uint32_t kBrowseFlags = 81;  // file-system folders, edit box, new style

// Rewrites the list box's lines `first` to `last` from the folder list, which holds as many.
void showRows(ListBox& list, const FolderList& folders, std::int32_t first, std::int32_t last) {
  for (std::int32_t i = first; i <= last; ++i) list.setText(i, folders.at(i));
}

}  // namespace

void addCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  FolderList& folders = window.folderList();
  const AddDecision decision = folders.add(window.txDir().text(), window.fs().rules());
  if (decision.outcome == AddOutcome::kNothing) return;
  // An outcome other than these two adds no row and keeps the typed text in the field; only the
  // scroll extent is worked out again.
  if (decision.outcome == AddOutcome::kAppend) {
    list.addItem(folders.at(folders.size() - 1));
    window.txDir().setText(u"");
  }
  window.setListExtent(list);
}

void removeCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::int32_t index = list.listIndex();
  std::u16string removed;
  // The index that comes back counts positions after the removal, so it is selected only once the
  // box has lost its row too.
  const std::optional<std::int32_t> selected = window.folderList().remove(index, &removed);
  if (!selected) return;
  window.txDir().setText(removed);
  list.removeItem(index);
  list.setListIndex(*selected);
}

void moveUpCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::optional<std::int32_t> moved = window.folderList().moveUp(list.listIndex());
  if (!moved) return;
  // `moved` is the entry's new index and its neighbour now sits one below: moving entry 3 up gives
  // 2, and rows 2 and 3 are rewritten.
  showRows(list, window.folderList(), *moved, *moved + 1);
  list.setListIndex(*moved);
}

void moveDownCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  const std::optional<std::int32_t> moved = window.folderList().moveDown(list.listIndex());
  if (!moved) return;
  showRows(list, window.folderList(), *moved - 1, *moved);
  list.setListIndex(*moved);
}

void reverseCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  FolderList& folders = window.folderList();
  const std::int32_t selected = list.listIndex();
  if (!folders.reverse()) return;
  showRows(list, folders, 0, folders.size() - 1);
  if (selected >= 0) list.setListIndex(selected);
}

void sortCommand(MainWindow& window) {
  ListBox& list = window.liDir();
  FolderList& folders = window.folderList();
  // Read before clear() takes the rows away, and put back once they are refilled.
  const std::int32_t selected = list.listIndex();
  folders.sort();
  list.clear();
  for (const std::u16string& entry : folders.entries()) list.addItem(entry);
  if (selected >= 0) list.setListIndex(selected);
}

void clearListCommand(MainWindow& window) {
  if (window.services().msgBox(u"Clear list?", kMbYesNo | kMbIconQuestion, window.sTitle()) ==
      kIdYes) {
    window.folderList().clear();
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
  // addCommand takes its input from the field, so the pattern goes there first: "*.mp4" as an
  // include becomes "+*.mp4".
  window.txDir().setText((include ? u"+" : u"-") + answer);
  addCommand(window);
}

}  // namespace twinnow
