#include "ui/save_target.h"

#include "ui/list_files.h"
#include "ui/main_window.h"
#include "ui/visible_controls.h"

namespace twinnow {

std::u16string replacePrompt(const std::u16string& path, const PathRules& rules) {
  const std::size_t cut = rules.lastSeparator(path);
  const std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
  return withVisibleControls(name) + u" already exists.\r\nDo you want to replace it?";
}

std::u16string chooseSaveFile(MainWindow& window, const std::u16string& fileName,
                              const std::u16string& title, const std::u16string& extension) {
  std::u16string proposed = fileName;
  while (true) {
    std::u16string folder;
    std::u16string file = saveFileDialog(window.services(), window.sFileFilter(), kSaveDialogFlags,
                                         folder, proposed, title);
    if (file.empty() || !fileExt(file).empty()) return file;
    file += extension;
    if (!window.fs().fileExists(file)) return file;
    // The second button, No, is the default, so Enter alone replaces nothing.
    const int answer = window.services().msgBox(replacePrompt(file, window.fs().rules()),
                                                kMbYesNo | kMbIconWarning | kMbDefButton2, title);
    if (answer == kIdYes) return file;
    // The appended extension is cut off again: a refused "log.txt" returns to the dialog as "log".
    proposed = file.substr(0, file.size() - extension.size());
  }
}

}  // namespace twinnow
