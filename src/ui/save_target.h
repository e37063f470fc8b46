#ifndef TWINNOW_UI_SAVE_TARGET_H_
#define TWINNOW_UI_SAVE_TARGET_H_

#include <string>

#include "files/path_rules.h"

namespace twinnow {

class MainWindow;

// The file a save command writes: the save dialog's choice, with `extension` (".lst", ".txt")
// appended when the name has none. Empty when the dialog is cancelled. The dialog asked about
// replacing only the name as typed, so when the appended name is an existing file this asks as
// the dialog would; No shows the dialog again.
std::u16string chooseSaveFile(MainWindow& window, const std::u16string& fileName,
                              const std::u16string& title, const std::u16string& extension);

// The question before replacing `path`: its name, as the save dialog words it.
std::u16string replacePrompt(const std::u16string& path, const PathRules& rules);

}  // namespace twinnow

#endif  // TWINNOW_UI_SAVE_TARGET_H_
