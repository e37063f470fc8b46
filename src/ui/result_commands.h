#ifndef TWINNOW_UI_RESULT_COMMANDS_H_
#define TWINNOW_UI_RESULT_COMMANDS_H_

namespace twinnow {

class MainWindow;

// The commands on the result list liOutput. Each line's item data indexes aZeroFiles for a
// "0" line and aFiles otherwise; the commands find a line's record in the search's rows(),
// remove the rows with the lines, and never change those tables.

// Shows the selected line's file in the entry field (idle only).
void showLineCommand(MainWindow& window);
// Wipes the selected line's file after a Yes and removes its line; a kept copy's first
// duplicate becomes the copy to keep.
void wipeOneCommand(MainWindow& window);
// Wipes the files of the leading "0" lines after a Yes.
void wipeZeroCommand(MainWindow& window);
// Wipes every duplicate still listed after a Yes; the copy of its set that stays is kept.
void wipeDuplicatesCommand(MainWindow& window);
// Writes the result list to a file the user names, which then receives every later line; a
// cancelled dialog ends live logging.
void saveLogCommand(MainWindow& window);
// After a Yes deletes the log file (if one is set) and empties the result list.
void clearLogCommand(MainWindow& window);

}  // namespace twinnow

#endif  // TWINNOW_UI_RESULT_COMMANDS_H_
