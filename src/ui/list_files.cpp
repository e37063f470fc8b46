/*
 * Saves the folder list to a file and loads it back, with the dialogs that name the file. Saving
 * writes the whole list under a second name before that file takes the place of the old one, and
 * loading reads the whole file before the first entry is added, so a failed write or read does not
 * leave half a list behind. Loaded lines then go one by one through the entry field to addCommand,
 * as typed text would.
 */
#include "ui/list_files.h"

#include "files/file_system.h"
#include "model/folder_list_file.h"
#include "ui/folder_list_commands.h"
#include "ui/main_window.h"
#include "ui/save_target.h"
#include "ui/visible_controls.h"
#include "util/path_helpers.h"

namespace twinnow {

namespace {

FileDialogRequest makeRequest(const std::u16string& filter, std::uint32_t flags,
                              const std::u16string& initialFolder, const std::u16string& fileName,
                              const std::u16string& title) {
  FileDialogRequest request;
  request.filter = filter;
  request.flags = flags;
  request.initialFolder = initialFolder;
  request.fileName = fileName;
  request.title = title;
  return request;
}

}  // namespace

std::u16string saveFileDialog(ToolkitServices& services, const std::u16string& filter,
                              std::uint32_t flags, std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& title) {
  initialFolder = cutSlash(initialFolder);
  return cutNul(
      services.getSaveFileName(makeRequest(filter, flags, initialFolder, fileName, title)));
}

std::u16string openFileDialog(ToolkitServices& services, const std::u16string& filter,
                              std::uint32_t flags, std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& title) {
  return cutNul(
      services.getOpenFileName(makeRequest(filter, flags, initialFolder, fileName, title)));
}

std::u16string fileExt(const std::u16string& path) {
  // Searches back from the end and stops at a separator, so a dot in a folder's name does not
  // count: "a.b/c" gives nothing and "x.tar.gz" gives "gz". A name that ends in its dot gives an
  // empty text too.
  for (std::size_t i = path.size(); i > 0; --i) {
    const char16_t c = path[i - 1];
    if (c == u'.') return path.substr(i);
    if (c == u'\\' || c == u'/') break;
  }
  return u"";
}

void writeListFile(TextFileSlot& slot, const std::u16string& path, const ListBox& list) {
  slot.close();
  if (!slot.openWrite(path)) return;
  for (std::int32_t i = 0; i < list.listCount(); ++i) {
    if (!slot.writeLine(list.text(i))) return;
  }
  slot.close();
}

bool replaceListFile(FileSystem& fs, TextFileSlot& slot, const std::u16string& path,
                     std::span<const std::u16string> entries) {
  const std::u16string fresh = path + std::u16string(kFreshListSuffix);
  slot.close();
  bool written = slot.openWrite(fresh);
  // The first failed line ends the loop, and `written` carries the failure past the flush and the
  // rename to the removal below.
  for (std::size_t i = 0; written && i < entries.size(); ++i) written = slot.writeLine(entries[i]);
  // Flushed while the file is still open, because this result is tested and close() is called
  // without looking at one. The slot lets go of the file before it is renamed or deleted.
  written = written && slot.flush();
  slot.close();
  if (written && fs.replaceFile(fresh, path).ok()) return true;
  // Reached when a write, the flush or the rename failed, and also when the new file could not be
  // opened.
  fs.deleteFile(fresh);
  return false;
}

void saveFolderListCommand(MainWindow& window) {
  const std::u16string file = chooseSaveFile(window, u"", u"Save folder list...", u".lst");
  if (file.empty()) return;
  if (!replaceListFile(window.fs(), window.textFile(), file, window.folderList().entries())) {
    std::u16string message(u"The folder list could not be saved to\r");
    message.append(withVisibleControls(file))
        .append(u"\rA list that was already there is left as it was.");
    window.services().msgBox(message, kMbOk | kMbIconError, u"Twinnow");
  }
}

void loadFolderListCommand(MainWindow& window) {
  std::u16string folder;
  const std::u16string file = openFileDialog(window.services(), window.sFileFilter(),
                                             kOpenDialogFlags, folder, u"", u"Load folder list...");
  if (file.empty()) return;
  FolderListLines lines;
  const FolderListFault fault = readFolderList(window.fs(), window.textFile(), file, &lines);
  if (!fault.ok()) {
    std::u16string message(u"The folder list could not be loaded from\r");
    message.append(withVisibleControls(file))
        .append(u"\r")
        .append(withVisibleControls(folderListFaultReason(window.fs().platform(), fault)))
        .append(u"\rThe list is left as it was.");
    window.services().msgBox(message, kMbOk | kMbIconError, u"Twinnow");
    return;
  }
  for (std::u16string& line : lines) {
    // addCommand reads its entry from the field, so each line passes through there; one that is
    // not appended stays until the next line replaces it.
    window.txDir().setText(line);
    std::u16string().swap(line);  // a long line is held once, by the field
    addCommand(window);
  }
}

}  // namespace twinnow
