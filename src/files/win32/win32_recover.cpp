// Putting back what a wipe that never ended left aside in a hold folder (see win32_hold.cpp:
// a held file goes aside there while a hard link takes its name).

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "files/hold_name.h"
#include "files/win32/platform_win32.h"

namespace twinnow::win32 {
namespace {

LPCWSTR wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

// Whether a process of that id runs. One this user may not open runs too.
bool processRuns(std::uint64_t pid) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// The names in the folder `folder` (ending in "\"), "." and ".." left out, with whether each
// is a folder.
Status entriesIn(const std::u16string& folder, std::vector<std::pair<std::u16string, bool>>* out) {
  WIN32_FIND_DATAW record;
  const HANDLE find = FindFirstFileW(wide(folder + u"*"), &record);
  if (find == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? Status::success() : windowsError();
  }
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(record.cFileName),
                              wcsnlen(record.cFileName, MAX_PATH));
    if (name != u"." && name != u"..") {
      out->emplace_back(name, (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    }
  } while (FindNextFileW(find, &record));
  const DWORD ended = GetLastError();
  FindClose(find);
  return ended == ERROR_NO_MORE_FILES ? Status::success() : Status::failure(ended);
}

}  // namespace

std::u16string asideFolder(const std::u16string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string name =
      holdFolderName(GetCurrentProcessId(), GetTickCount(), counter.fetch_add(1));
  return path.substr(0, path.rfind(u'\\') + 1) + std::u16string(name.begin(), name.end());
}

Status recoverHold(const std::u16string& folder, const std::u16string& name, RecoveredHold* out) {
  *out = {};
  using Outcome = RecoveredHold::Outcome;
  std::uint64_t pid = 0;
  if (!parseHoldFolderName(name, &pid)) return Status::success();
  const std::u16string hold = folder + name + u"\\";
  const auto left = [&](Status why) {
    out->outcome = Outcome::kLeft;
    out->leftAt = hold;
    out->why = why;
    return why;
  };
  if (!wideFamily()) return left(Status::failure(ERROR_NOT_SUPPORTED));
  const DWORD attributes = GetFileAttributesW(wide(folder + name));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return left(windowsError());
    out->outcome = Outcome::kRemoved;  // another run took it meanwhile
    return Status::success();
  }
  // A junction or a file of that name was not made by a wipe.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Status::success();
  }
  if (processRuns(pid)) {
    out->outcome = Outcome::kLive;
    return Status::success();
  }
  std::vector<std::pair<std::u16string, bool>> entries;
  const Status listed = entriesIn(hold, &entries);
  if (!listed.ok()) return left(listed);
  if (entries.empty()) {
    if (!RemoveDirectoryW(wide(folder + name)) && GetLastError() != ERROR_FILE_NOT_FOUND) {
      return left(windowsError());
    }
    out->outcome = Outcome::kRemoved;
    return Status::success();
  }
  // A wipe holds one file and never a folder; anything else is the user's to sort out.
  if (entries.size() != 1 || entries[0].second) {
    left(Status::failure(kErrorDirectory));
    return Status::success();
  }
  out->name = entries[0].first;
  const std::u16string from = hold + out->name;
  const std::u16string to = folder + out->name;
  // Without MOVEFILE_REPLACE_EXISTING a taken name fails.
  if (!MoveFileExW(wide(from), wide(to), 0)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      out->outcome = Outcome::kRemoved;  // another run put it back meanwhile
      out->name.clear();
      return Status::success();
    }
    left(Status::failure(error == ERROR_ALREADY_EXISTS ? kErrorFileExists : error));
    out->leftAt = from;
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Status::success()
                                                                       : out->why;
  }
  RemoveDirectoryW(wide(folder + name));
  out->outcome = Outcome::kRestored;
  FolderEntry entry;
  if (findEntry(to, &entry).ok() &&
      (entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    out->restored = entry;
  }
  return Status::success();
}

}  // namespace twinnow::win32
