#ifndef TWINNOW_UI_FOLDER_LIST_COMMANDS_H_
#define TWINNOW_UI_FOLDER_LIST_COMMANDS_H_

#include <cstdint>
#include <string>

#include "files/path_rules.h"
#include "ui/toolkit_services.h"

namespace twinnow {

class MainWindow;

// The commands that edit the window's folder list; each redraws liDir, its view, from it. None
// reports an error; commands that need a selection (liDir's) do nothing without one.

// Adds the entry field's text to the folder list (lower-cased as the platform wants, one
// trailing separator cut except for exclude patterns and roots, never twice); the field is
// emptied when the entry was appended.
void addCommand(MainWindow& window);
// Moves the selected entry into the entry field and selects the entry that took its place.
void removeCommand(MainWindow& window);
void moveUpCommand(MainWindow& window);
void moveDownCommand(MainWindow& window);
// Reverses the order; the selected index stays.
void reverseCommand(MainWindow& window);
// Sorts ordinally ascending; the selected index stays.
void sortCommand(MainWindow& window);
// Empties the list after a Yes to "Clear list?".
void clearListCommand(MainWindow& window);
// Puts the folder the user picks into the entry field (empty when cancelled).
void browseCommand(MainWindow& window);
// Asks for an include (true) or exclude pattern and adds it with its "+" or "-".
void patternCommand(MainWindow& window, bool include);

// The folder browser: the chosen folder's path, empty when cancelled.
std::u16string browseFolder(ToolkitServices& services, const std::u16string& title,
                            std::uint32_t flags);
// The input box prompt of the include (true) or exclude pattern command. Its examples are
// written with the family's separator: on POSIX "\" would match itself, not a folder's end.
std::u16string patternPrompt(bool include, const PathRules& rules);

}  // namespace twinnow

#endif  // TWINNOW_UI_FOLDER_LIST_COMMANDS_H_
