/*
 * Reads a folder list line by line into a vector and turns a failure into a fault that can be put
 * into words. The version taking a path checks for a folder and opens the slot, then leaves the
 * reading to readOpenFolderList, which closes the slot on success and fault alike.
 */
#include "model/folder_list_file.h"

#include <cerrno>
#include <utility>

#include "files/win32_codes.h"
#include "util/utf8.h"

namespace twinnow {

FolderListFault readOpenFolderList(TextFileSlot& slot, FolderListLines* lines) {
  FolderListFault fault;
  std::u16string line;
  std::int64_t number = 0;
  bool tooLong = false;
  while (slot.readLine(line, kLongestEntry, &tooLong)) {
    ++number;
    // A line over the limit is reported as too long even if it also holds a NUL.
    if (tooLong || line.find(u'\0') != std::u16string::npos) {
      fault.kind = tooLong ? FolderListFault::Kind::kTooLong : FolderListFault::Kind::kNul;
      fault.line = number;
      break;
    }
    if (!line.empty()) lines->push_back(std::move(line));
  }
  // The loop also ends when reading fails, so the end of the file is believed only after this
  // test. A fault found in a line goes first.
  if (fault.ok() && !slot.readFailure().ok()) {
    fault.kind = FolderListFault::Kind::kUnreadable;
    fault.status = slot.readFailure();
  }
  slot.close();
  return fault;
}

FolderListFault readFolderList(FileSystem& fs, TextFileSlot& slot, const std::u16string& path,
                               FolderListLines* lines) {
  slot.close();
  FolderListFault fault;
  // Set beforehand, so that the early returns below need only fill in the status.
  fault.kind = FolderListFault::Kind::kUnreadable;
  std::uint32_t attributes = kInvalidAttributes;
  fault.status = fs.platform().attributes(fs.rules().longForm(path), &attributes);
  if (!fault.status.ok()) return fault;
  if (attributes != kInvalidAttributes && (attributes & kAttrDirectory) != 0) {
    // What Windows says when a folder is opened as a file; POSIX has words of its own.
    fault.status = Status::failure(kErrorAccessDenied, EISDIR);
    return fault;
  }
  if (!slot.openRead(path)) {
    fault.status = slot.readFailure();
    return fault;
  }
  return readOpenFolderList(slot, lines);
}

std::u16string folderListFaultReason(Platform& platform, const FolderListFault& fault) {
  switch (fault.kind) {
    case FolderListFault::Kind::kNone:
      break;
    case FolderListFault::Kind::kUnreadable:
      return platform.describe(fault.status);
    case FolderListFault::Kind::kNul:
      return u"line " + utf8ToUtf16(std::to_string(fault.line)) +
             u" holds a NUL character (UTF-16 text needs a byte-order mark)";
    case FolderListFault::Kind::kTooLong:
      return u"line " + utf8ToUtf16(std::to_string(fault.line)) +
             u" is longer than any path can be (" + utf8ToUtf16(std::to_string(kLongestEntry)) +
             u" characters)";
  }
  return u"";
}

}  // namespace twinnow
