#ifndef TWINNOW_MODEL_FOLDER_LIST_FILE_H_
#define TWINNOW_MODEL_FOLDER_LIST_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "util/text_file.h"

namespace twinnow {

// Why a folder list could not be read. The window and the scanner both say it, each in its own
// frame, with the reason from folderListFaultReason.
struct FolderListFault {
  enum class Kind {
    kNone,
    kUnreadable,  // missing, a folder, or the system refused to open or read it: `status`
    kNul,         // line `line` (counted from 1) holds a NUL, which no entry can hold
    kTooLong,     // line `line` is longer than any path can be (kLongestEntry)
  };
  Kind kind = Kind::kNone;
  Status status;
  std::int64_t line = 0;

  bool ok() const { return kind == Kind::kNone; }
};

// The longest line a folder list may hold: a path no system here can open is longer (the NT
// family's long form ends at 32767 units, POSIX systems far earlier). Longer lines are a fault,
// so that a huge line costs no more memory than this.
inline constexpr std::size_t kLongestEntry = 32767;

// The non-empty lines of a folder list, as read, in file order; each goes through the add rule.
using FolderListLines = std::vector<std::u16string>;

// Reads the file open in `slot` to its end and closes it. On a fault `*lines` may hold the
// lines before it; the caller adds none of them, so that a bad file leaves the list as it was.
// A NUL is a fault rather than a character: the system would cut the entry there, and a line
// that opens with one (UTF-16 without its byte-order mark) would name the current folder.
FolderListFault readOpenFolderList(TextFileSlot& slot, FolderListLines* lines);

// Reads the folder-list file at `path` through the slot (closed first), as readOpenFolderList.
// A missing file or a folder is a fault with the system's reason.
FolderListFault readFolderList(FileSystem& fs, TextFileSlot& slot, const std::u16string& path,
                               FolderListLines* lines);

// The fault in words, without the file's name: the system's reason, or which line holds a NUL.
std::u16string folderListFaultReason(Platform& platform, const FolderListFault& fault);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_FOLDER_LIST_FILE_H_
