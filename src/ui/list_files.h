#ifndef TWINNOW_UI_LIST_FILES_H_
#define TWINNOW_UI_LIST_FILES_H_

#include <cstdint>
#include <span>
#include <string>

#include "files/file_system.h"
#include "ui/toolkit.h"
#include "ui/toolkit_services.h"
#include "util/text_file.h"

namespace twinnow {

class MainWindow;

// The filter list of every open and save dialog: description NUL pattern NUL ... NUL NUL.
inline const std::u16string kFileFilter(
    u"Text Files (*.txt; *.lst; *.log)\0*.TXT;*.LST;*.LOG\0All Files (*.*)\0*.*\0\0", 72);

inline constexpr std::uint32_t kSaveDialogFlags = 8390658;  // overwrite prompt, path, sizing
inline constexpr std::uint32_t kOpenDialogFlags = 8394756;  // no read-only box, file must exist

// The save dialog: the chosen full path, empty when cancelled or failed. `initialFolder` loses
// one trailing separator first, and the caller sees that.
std::u16string saveFileDialog(ToolkitServices& services, const std::u16string& filter,
                              std::uint32_t flags, std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& title);
// The open dialog: the chosen full path, empty when cancelled or failed. `initialFolder` is
// used as given.
std::u16string openFileDialog(ToolkitServices& services, const std::u16string& filter,
                              std::uint32_t flags, std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& title);
// The text after the last "." of the last name, empty when that name has no dot.
std::u16string fileExt(const std::u16string& path);

// Replaces the file at `path` with the list's lines, through the slot (closed first). A write
// error leaves the file in the slot for its next user (or a run's next line) to close.
void writeListFile(TextFileSlot& slot, const std::u16string& path, const ListBox& list);

// Writes the entries, one a line, to a new file beside `path` and renames it over `path` only once
// every line was written and flushed, so that a failure (a full disk) leaves the old file as it
// was. False on any failure; the new file is then removed.
inline constexpr std::u16string_view kFreshListSuffix = u".twinnow-new";
bool replaceListFile(FileSystem& fs, TextFileSlot& slot, const std::u16string& path,
                     std::span<const std::u16string> entries);

// Writes the folder list to a file the user names (".lst" added when it has no extension); a
// failure is reported and leaves the earlier file.
void saveFolderListCommand(MainWindow& window);
// Adds every non-empty line of a file the user picks through the add command; a file that
// cannot be read, or holds a NUL, is reported and adds nothing.
void loadFolderListCommand(MainWindow& window);

}  // namespace twinnow

#endif  // TWINNOW_UI_LIST_FILES_H_
