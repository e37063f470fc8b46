// The Win32 backend of the platform seam: kernel32 and advapi32 with the arguments the program's
// operations need, the wide routines on the NT family and the narrow ones (ANSI code page) on
// the 9x family. Paths come in the form the file-system layer chose (long-path form on NT).

#include "files/win32/platform_win32.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <vector>

#include "util/path_helpers.h"

namespace twinnow {
namespace win32 {
namespace {

std::atomic<std::uint32_t> gPlatformIdOverride{0};

LPCWSTR wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

std::uint32_t versionPlatformId() {
  OSVERSIONINFOA version;
  ZeroMemory(&version, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return 0;
  return version.dwPlatformId;
}

// Room GetCurrentDirectory gets first: MAX_PATH characters plus the NUL.
constexpr DWORD kCurDirSize = 261;
// The current folder may change between two calls; give up after a few growths.
constexpr int kMaxCurDirCalls = 8;

// One ExpandEnvironmentStrings call with room for `size` characters: the text, and the size
// the routine reported (0 when it failed).
std::u16string expandOnce(const std::u16string& source, DWORD size, DWORD* reported) {
  if (wideFamily()) {
    std::vector<wchar_t> out(static_cast<std::size_t>(size) + 1, L'\0');
    *reported = ExpandEnvironmentStringsW(wide(source), out.data(), size);
    return std::u16string(reinterpret_cast<const char16_t*>(out.data()), wcsnlen(out.data(), size));
  }
  std::vector<char> out(static_cast<std::size_t>(size) + 1, '\0');
  *reported = ExpandEnvironmentStringsA(toAnsi(source).c_str(), out.data(), size);
  return cutNul(fromAnsi(std::string_view(out.data(), strnlen(out.data(), size))));
}

// One GetCurrentDirectory call with room for `size` characters.
DWORD currentFolderOnce(DWORD size, std::u16string* folder) {
  if (wideFamily()) {
    std::vector<wchar_t> out(static_cast<std::size_t>(size) + 1, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, out.data());
    if (length != 0 && length < size)
      folder->assign(reinterpret_cast<char16_t*>(out.data()), length);
    return length;
  }
  std::vector<char> out(static_cast<std::size_t>(size) + 1, '\0');
  const DWORD length = GetCurrentDirectoryA(size, out.data());
  if (length != 0 && length < size) {
    *folder = fromAnsi(std::string_view(out.data(), length));
    if (folder->size() > length) folder->resize(length);
  }
  return length;
}

// Folders a run keeps open at most for opening their files by name: a directory handle costs
// the system well under a kilobyte, so a few megabytes at most.
constexpr std::size_t kFolderRoom = 16384;

Status outcome(BOOL succeeded) { return succeeded ? Status::success() : windowsError(); }

class Win32Platform final : public Platform {
 public:
  bool isPosix() const override { return false; }
  std::uint32_t platformId() override { return win32::platformId(); }

  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    return win32::listFolder(folder, listing);
  }

  Status finalPath(const std::u16string& path, std::u16string* resolved) override {
    *resolved = wideFamily() ? finalPathW(path) : fromAnsi(finalPathA(toAnsi(path)));
    return resolved->empty() ? windowsError() : Status::success();
  }

  // Asked again with the reported size when the room was too small.
  Status expandEnvironment(const std::u16string& text, std::uint32_t* room,
                           std::u16string* expanded) override {
    DWORD reported = 0;
    std::u16string buffer = expandOnce(text, *room, &reported);
    if (reported > *room) buffer = expandOnce(text, reported, &reported);
    if (reported == 0) return windowsError();
    if (buffer.size() > reported - 1) buffer.resize(reported - 1);
    *room = reported;
    *expanded = std::move(buffer);
    return Status::success();
  }

  Status setEnvironmentVariable(const std::u16string& name, const std::u16string& value) override {
    if (wideFamily()) return outcome(SetEnvironmentVariableW(wide(name), wide(value)));
    return outcome(SetEnvironmentVariableA(toAnsi(name).c_str(), toAnsi(value).c_str()));
  }

  // Read again with the reported size while the folder does not fit.
  Status currentFolder(std::u16string* folder) override {
    DWORD size = kCurDirSize;
    for (int call = 0; call < kMaxCurDirCalls; ++call) {
      const DWORD length = currentFolderOnce(size, folder);
      if (length == 0) return windowsError();
      if (length < size) return Status::success();
      size = length + 1;
    }
    return Status::failure(ERROR_INSUFFICIENT_BUFFER);
  }

  Status setCurrentFolder(const std::u16string& path) override {
    if (wideFamily()) return outcome(SetCurrentDirectoryW(wide(path)));
    return outcome(SetCurrentDirectoryA(toAnsi(path).c_str()));
  }

  // A successful query leaves the last error alone, so it is cleared first: the code read
  // after the query then belongs to the query and not to some earlier failure.
  Status attributes(const std::u16string& path, std::uint32_t* attributes) override {
    SetLastError(ERROR_SUCCESS);
    *attributes =
        wideFamily() ? GetFileAttributesW(wide(path)) : GetFileAttributesA(toAnsi(path).c_str());
    if (*attributes == INVALID_FILE_ATTRIBUTES) return windowsError();
    return Status::success(GetLastError());
  }

  Status setAttributes(const std::u16string& path, std::uint32_t attributes) override {
    if (wideFamily()) return outcome(SetFileAttributesW(wide(path), attributes));
    return outcome(SetFileAttributesA(toAnsi(path).c_str(), attributes));
  }

  Status deleteFile(const std::u16string& path) override {
    if (wideFamily()) return outcome(DeleteFileW(wide(path)));
    return outcome(DeleteFileA(toAnsi(path).c_str()));
  }

  Status removeFolder(const std::u16string& path) override {
    // RemoveDirectory fails on a folder that holds anything; a junction would go as a link,
    // so one is refused here.
    const DWORD attributes =
        wideFamily() ? GetFileAttributesW(wide(path)) : GetFileAttributesA(toAnsi(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return Status::failure(ERROR_DIRECTORY);
    }
    if (wideFamily()) return outcome(RemoveDirectoryW(wide(path)));
    return outcome(RemoveDirectoryA(toAnsi(path).c_str()));
  }

  Status fileStatus(const std::u16string& path, FileStatus* status) override {
    return win32::fileStatus(path, status);
  }

  Status openForComparing(const std::u16string& path,
                          std::unique_ptr<ReadableFile>* file) override {
    return win32::openForComparing(path, file);
  }

  Status recoverHold(const std::u16string& folder, const std::u16string& name,
                     RecoveredHold* out) override {
    return win32::recoverHold(folder, name, out);
  }
  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override {
    return win32::holdFile(path, held);
  }

  Status renameOver(const std::u16string& from, const std::u16string& to) override {
    if (wideFamily()) {
      // ReplaceFile hands the replaced file's attributes and security to the new one; what it
      // cannot replace (a target not there yet) is moved in.
      if (GetFileAttributesW(wide(to)) != INVALID_FILE_ATTRIBUTES &&
          ReplaceFileW(wide(to), wide(from), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr)) {
        return Status::success();
      }
      return outcome(MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING));
    }
    const std::string narrowFrom = toAnsi(from);
    const std::string narrowTo = toAnsi(to);
    if (MoveFileExA(narrowFrom.c_str(), narrowTo.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return Status::success();
    }
    // The 9x family has no MoveFileEx: the old file goes only once the new one is complete.
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return windowsError();
    if (!DeleteFileA(narrowTo.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
      return windowsError();
    }
    return outcome(MoveFileA(narrowFrom.c_str(), narrowTo.c_str()));
  }

  Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return win32::openForReading(path, file);
  }

  // CreateFile asks nothing of the object beyond opening it: the open is the same.
  Status openListedFile(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return win32::openForReading(path, file);
  }

  void readListedFiles(ListedRead* reads, std::size_t count) override {
    readListedFilesIn(nullptr, reads, count);
  }

  // The 9x family has no opens relative to a folder.
  std::unique_ptr<ListedFolders> listedFolders() override {
    if (!wideFamily()) return nullptr;
    return std::make_unique<FolderTable>(kFolderRoom);
  }

  void readListedFilesIn(ListedFolders* folders, ListedRead* reads, std::size_t count) override {
    win32::readListedFiles(*this, dynamic_cast<FolderTable*>(folders), reads, count, nullptr);
  }

  Status openListedFileIn(ListedFolders* folders, const std::u16string& path,
                          std::unique_ptr<ReadableFile>* file) override {
    return win32::openListedFile(dynamic_cast<FolderTable*>(folders), path, file);
  }

  // The 9x family keeps no per-user cache folder, nor file numbers to key a cache by.
  Status userCacheFolder(std::u16string* folder) override {
    if (!wideFamily()) return Status::failure(ERROR_NOT_SUPPORTED);
    std::vector<wchar_t> value(MAX_PATH);
    for (;;) {
      const DWORD length =
          GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
      if (length == 0) return Status::failure(ERROR_ENVVAR_NOT_FOUND);
      if (length < value.size()) {
        folder->assign(reinterpret_cast<const char16_t*>(value.data()), length);
        while (folder->size() > 3 && folder->back() == u'\\') folder->pop_back();
        return Status::success();
      }
      value.resize(length);
    }
  }

  Status createFolder(const std::u16string& path) override {
    if (!wideFamily()) return Status::failure(ERROR_NOT_SUPPORTED);
    if (CreateDirectoryW(reinterpret_cast<LPCWSTR>(path.c_str()), nullptr)) {
      return Status::success();
    }
    const Status failed = windowsError();
    const DWORD there = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str()));
    if (failed.code() == ERROR_ALREADY_EXISTS && there != INVALID_FILE_ATTRIBUTES &&
        (there & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Status::success();
    }
    return failed;
  }

  Status onRotationalDisk(const std::u16string& path, bool* rotational) override {
    *rotational = false;
    std::uint32_t found = 0;
    const Status there = attributes(path, &found);
    if (!there.ok()) return there;
    // The 9x family has no storage query.
    if (!wideFamily()) return Status::failure(ERROR_NOT_SUPPORTED);
    return seekPenalty(path, rotational);
  }

  std::uint32_t allocationGranularity() override {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwAllocationGranularity;
  }

  Status guardViewRead(const std::function<void()>& readView) override {
    return runGuardedViewRead(readView) ? Status::success() : Status::failure(ERROR_FILE_INVALID);
  }

  Status adjustPrivilege(const std::string& name, std::uint32_t attributes) override {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      return windowsError();
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = attributes;
    Status status =
        outcome(LookupPrivilegeValueA(nullptr, name.c_str(), &privileges.Privileges[0].Luid));
    if (status.ok()) {
      status = outcome(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    }
    CloseHandle(token);
    return status;
  }

  Status findModule(const std::string& name) override {
    std::unique_ptr<LoadedModule> module;
    return win32::loadModule(name, LOAD_LIBRARY_AS_DATAFILE, &module);
  }

  Status loadModule(const std::string& name, std::unique_ptr<LoadedModule>* module) override {
    return win32::loadModule(name, 0, module);
  }

  std::u16string describe(const Status& failure) override { return win32::describe(failure); }

  std::u16string moduleFileName() override {
    std::vector<wchar_t> out(MAX_PATH + 1);
    for (;;) {
      const DWORD length = GetModuleFileNameW(nullptr, out.data(), static_cast<DWORD>(out.size()));
      if (length == 0) return {};
      if (length < out.size()) {
        return fromLongPath(std::u16string(reinterpret_cast<const char16_t*>(out.data()), length),
                            true);
      }
      out.resize(out.size() * 2);
    }
  }

  Status openBytes(const std::u16string& path, OpenMode mode,
                   std::unique_ptr<ByteFile>* file) override {
    return win32::openBytes(path, mode, file);
  }

  std::string toNarrow(const std::u16string& text) override { return toAnsi(text); }
  std::u16string fromNarrow(std::string_view bytes) override { return fromAnsi(bytes); }
};

}  // namespace

void overrideVersionPlatformId(std::uint32_t platformId) { gPlatformIdOverride = platformId; }

std::uint32_t platformId() {
  const std::uint32_t forced = gPlatformIdOverride.load();
  if (forced != 0) return forced;
  static const std::uint32_t reported = versionPlatformId();
  return reported;
}

void* kernelRoutineAddress(const char* name) {
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(kernel, name));
}

Status windowsError() { return Status::failure(GetLastError()); }

FileIdentity fileIdentity(std::uint32_t volume, std::uint32_t indexHigh, std::uint32_t indexLow) {
  if (indexHigh == 0 && indexLow == 0) return {};
  FileIdentity identity;
  identity.volume = volume;
  identity.file = (static_cast<std::uint64_t>(indexHigh) << 32) | indexLow;
  identity.known = true;
  return identity;
}

std::string toAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const auto* source = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_ACP, 0, source, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, source, length, out.data(), needed, nullptr, nullptr);
  return out;
}

std::u16string fromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string out(static_cast<std::size_t>(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(out.data()),
                      needed);
  return out;
}

}  // namespace win32

Platform& systemPlatform() {
  static win32::Win32Platform platform;
  return platform;
}

}  // namespace twinnow
