// The Win32 backend of the platform seam: each member is one kernel32 or advapi32 routine with
// its Windows arguments. Wide members take UTF-16 texts as they are (the callers add the
// long-path form), narrow ones bytes in the ANSI code page.

#include "files/win32/platform_win32.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <vector>

#include "files/platform.h"
#include "util/path_helpers.h"

namespace twinnow {
namespace {

std::atomic<std::uint32_t> gPlatformIdOverride{0};

LPCWSTR wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

HANDLE toHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle fromHandle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

std::uint64_t fileTime(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The fields both find records share.
template <typename FindRecord>
void copyFindFields(const FindRecord& record, FindData& data) {
  data.dwFileAttributes = record.dwFileAttributes;
  data.ftCreationTime = fileTime(record.ftCreationTime);
  data.ftLastAccessTime = fileTime(record.ftLastAccessTime);
  data.ftLastWriteTime = fileTime(record.ftLastWriteTime);
  data.nFileSizeHigh = record.nFileSizeHigh;
  data.nFileSizeLow = record.nFileSizeLow;
}

void fillWide(const WIN32_FIND_DATAW& record, FindData& data) {
  copyFindFields(record, data);
  const std::size_t length = wcsnlen(record.cFileName, MAX_PATH);
  data.cFileName.assign(reinterpret_cast<const char16_t*>(record.cFileName), length);
  data.cFileNameA.clear();
}

void fillNarrow(const WIN32_FIND_DATAA& record, FindData& data) {
  copyFindFields(record, data);
  const std::size_t length = strnlen(record.cFileName, MAX_PATH);
  data.cFileNameA.assign(record.cFileName, length);
  data.cFileName.clear();
}

// Volume serial and file index of an open object.
FileIdentity identityOfHandle(HANDLE object) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(object, &info)) return {};
  return win32::fileIdentity(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}

// The identity of the folder a search text ("folder\*") lists, so that the walker can tell a
// folder it reached again through a junction or link. Unknown when the folder cannot be opened.
template <typename Text, typename OpenFn>
FileIdentity folderIdentity(const Text& search, OpenFn open) {
  const std::size_t cut = search.find_last_of(static_cast<typename Text::value_type>('\\'));
  if (cut == Text::npos) return {};
  // Keep the separator of a root ("C:\"), which names the folder itself.
  Text folder = search.substr(0, cut + 1);
  if (folder.size() > 1 && folder[folder.size() - 2] != ':' && folder.back() == '\\') {
    folder.pop_back();
  }
  const HANDLE object = open(folder);
  if (object == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = identityOfHandle(object);
  CloseHandle(object);
  return identity;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Fills `status` from an object opened for the query, and closes it.
bool statusOfHandle(HANDLE object, FileStatus& status) {
  if (object == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(object, &info) != 0;
  const DWORD error = GetLastError();
  CloseHandle(object);
  SetLastError(error);
  if (!ok) return false;
  status.attributes = info.dwFileAttributes;
  status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.lastWrite = fileTime(info.ftLastWriteTime);
  status.id =
      win32::fileIdentity(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
  return true;
}

// The long-path form of an absolute path for the text files' own opens; anything else as it is,
// as the long-path form cannot name a relative path.
std::u16string textFileLongPath(const std::u16string& path) {
  const bool absolute =
      path.starts_with(u"\\\\") || (path.size() >= 3 && path[1] == u':' && path[2] == u'\\');
  return absolute ? toLongPath(path, true) : path;
}

class Win32Platform final : public Platform {
 public:
  bool isPosix() const override { return false; }

  std::uint32_t versionPlatformId() override {
    const std::uint32_t forced = gPlatformIdOverride.load();
    if (forced != 0) return forced;
    OSVERSIONINFOA version;
    ZeroMemory(&version, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return 0;
    return version.dwPlatformId;
  }

  // --- Enumeration ---------------------------------------------------------------------------
  Handle findFirstFileW(const std::u16string& search, FindData& data) override {
    WIN32_FIND_DATAW record;
    const HANDLE find = FindFirstFileW(wide(search), &record);
    if (find == INVALID_HANDLE_VALUE) return kInvalidHandle;
    const DWORD error = GetLastError();
    fillWide(record, data);
    data.folderId = folderIdentity(search, [](const std::u16string& folder) {
      return CreateFileW(wide(folder), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    });
    data.entryId = {};
    SetLastError(error);
    return fromHandle(find);
  }

  bool findNextFileW(Handle find, FindData& data) override {
    WIN32_FIND_DATAW record;
    if (!FindNextFileW(toHandle(find), &record)) return false;
    fillWide(record, data);
    return true;
  }

  Handle findFirstFileA(const std::string& search, FindData& data) override {
    WIN32_FIND_DATAA record;
    const HANDLE find = FindFirstFileA(search.c_str(), &record);
    if (find == INVALID_HANDLE_VALUE) return kInvalidHandle;
    const DWORD error = GetLastError();
    fillNarrow(record, data);
    data.folderId = folderIdentity(search, [](const std::string& folder) {
      return CreateFileA(folder.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    });
    data.entryId = {};
    SetLastError(error);
    return fromHandle(find);
  }

  bool findNextFileA(Handle find, FindData& data) override {
    WIN32_FIND_DATAA record;
    if (!FindNextFileA(toHandle(find), &record)) return false;
    fillNarrow(record, data);
    return true;
  }

  bool findClose(Handle find) override { return FindClose(toHandle(find)) != 0; }

  std::u16string finalPathNameW(const std::u16string& path) override {
    return win32::finalPathW(path);
  }
  std::string finalPathNameA(const std::string& path) override { return win32::finalPathA(path); }

  // --- Environment ---------------------------------------------------------------------------
  std::uint32_t expandEnvironmentStringsW(const std::u16string& source, std::u16string& buffer,
                                          std::uint32_t size) override {
    std::vector<wchar_t> out(static_cast<std::size_t>(size) + 1, L'\0');
    const DWORD needed = ExpandEnvironmentStringsW(wide(source), out.data(), size);
    const DWORD error = GetLastError();
    buffer.assign(reinterpret_cast<const char16_t*>(out.data()), wcsnlen(out.data(), size));
    SetLastError(error);
    return needed;
  }

  std::uint32_t expandEnvironmentStringsA(const std::string& source, std::string& buffer,
                                          std::uint32_t size) override {
    std::vector<char> out(static_cast<std::size_t>(size) + 1, '\0');
    const DWORD needed = ExpandEnvironmentStringsA(source.c_str(), out.data(), size);
    const DWORD error = GetLastError();
    buffer.assign(out.data(), strnlen(out.data(), size));
    SetLastError(error);
    return needed;
  }

  bool setEnvironmentVariableW(const std::u16string& name, const std::u16string& value) override {
    return SetEnvironmentVariableW(wide(name), wide(value)) != 0;
  }
  bool setEnvironmentVariableA(const std::string& name, const std::string& value) override {
    return SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0;
  }

  // --- Current folder ------------------------------------------------------------------------
  std::uint32_t getCurrentDirectoryW(std::uint32_t size, std::u16string& buffer) override {
    std::vector<wchar_t> out(static_cast<std::size_t>(size) + 1, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, out.data());
    const DWORD error = GetLastError();
    if (length != 0 && length < size) {
      buffer.assign(reinterpret_cast<const char16_t*>(out.data()), length);
    }
    SetLastError(error);
    return length;
  }

  std::uint32_t getCurrentDirectoryA(std::uint32_t size, std::string& buffer) override {
    std::vector<char> out(static_cast<std::size_t>(size) + 1, '\0');
    const DWORD length = GetCurrentDirectoryA(size, out.data());
    const DWORD error = GetLastError();
    if (length != 0 && length < size) buffer.assign(out.data(), length);
    SetLastError(error);
    return length;
  }

  bool setCurrentDirectoryW(const std::u16string& path) override {
    return SetCurrentDirectoryW(wide(path)) != 0;
  }
  bool setCurrentDirectoryA(const std::string& path) override {
    return SetCurrentDirectoryA(path.c_str()) != 0;
  }

  // --- Attributes, delete, open --------------------------------------------------------------
  // A successful query leaves the last error alone, so it is cleared first: the code read
  // after the query then belongs to the query and not to some earlier failure.
  std::uint32_t getFileAttributesW(const std::u16string& path) override {
    SetLastError(ERROR_SUCCESS);
    return GetFileAttributesW(wide(path));
  }
  std::uint32_t getFileAttributesA(const std::string& path) override {
    SetLastError(ERROR_SUCCESS);
    return GetFileAttributesA(path.c_str());
  }
  bool setFileAttributesW(const std::u16string& path, std::uint32_t attributes) override {
    return SetFileAttributesW(wide(path), attributes) != 0;
  }
  bool setFileAttributesA(const std::string& path, std::uint32_t attributes) override {
    return SetFileAttributesA(path.c_str(), attributes) != 0;
  }
  bool deleteFileW(const std::u16string& path) override { return DeleteFileW(wide(path)) != 0; }
  bool deleteFileA(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

  Handle createFileW(const std::u16string& path, std::uint32_t access, std::uint32_t shareMode,
                     std::uint32_t disposition, std::uint32_t flags) override {
    return fromHandle(
        CreateFileW(wide(path), access, shareMode, nullptr, disposition, flags, nullptr));
  }
  Handle createFileA(const std::string& path, std::uint32_t access, std::uint32_t shareMode,
                     std::uint32_t disposition, std::uint32_t flags) override {
    return fromHandle(
        CreateFileA(path.c_str(), access, shareMode, nullptr, disposition, flags, nullptr));
  }

  std::uint32_t getFileSize(Handle file, std::uint32_t* sizeHigh) override {
    DWORD high = 0;
    const DWORD low = GetFileSize(toHandle(file), &high);
    if (sizeHigh != nullptr) *sizeHigh = high;
    return low;
  }

  bool closeHandle(Handle handle) override { return CloseHandle(toHandle(handle)) != 0; }

  // --- Mapping -------------------------------------------------------------------------------
  Handle createFileMappingA(Handle file, std::uint32_t protect, std::uint32_t sizeHigh,
                            std::uint32_t sizeLow) override {
    return fromHandle(
        CreateFileMappingA(toHandle(file), nullptr, protect, sizeHigh, sizeLow, nullptr));
  }

  const void* mapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                            std::uint32_t offsetLow, std::uint32_t length) override {
    return MapViewOfFile(toHandle(mapping), access, offsetHigh, offsetLow, length);
  }

  bool unmapViewOfFile(const void* view) override { return UnmapViewOfFile(view) != 0; }

  std::uint32_t allocationGranularity() override {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwAllocationGranularity;
  }

  bool guardViewAccess(const std::function<void()>& readView) override {
    return win32::runGuardedViewRead(readView);
  }

  // --- Privileges ----------------------------------------------------------------------------
  bool openProcessToken(std::uint32_t access, Handle& token) override {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), access, &opened)) {
      token = kInvalidHandle;
      return false;
    }
    token = fromHandle(opened);
    return true;
  }

  bool lookupPrivilegeValueA(const std::string& name, std::uint64_t& luid) override {
    LUID value{};
    if (!LookupPrivilegeValueA(nullptr, name.c_str(), &value)) {
      luid = 0;
      return false;
    }
    luid = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(value.HighPart)) << 32) |
           value.LowPart;
    return true;
  }

  bool adjustTokenPrivileges(Handle token, std::uint64_t luid, std::uint32_t attributes) override {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid.LowPart = static_cast<DWORD>(luid);
    privileges.Privileges[0].Luid.HighPart = static_cast<LONG>(luid >> 32);
    privileges.Privileges[0].Attributes = attributes;
    return AdjustTokenPrivileges(toHandle(token), FALSE, &privileges, 0, nullptr, nullptr) != 0;
  }

  // --- Modules -------------------------------------------------------------------------------
  Handle loadLibraryExA(const std::string& name, std::uint32_t flags) override {
    if (name.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return fromHandle(LoadLibraryExA(name.c_str(), nullptr, flags));
  }

  void* getProcAddress(Handle module, const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
  }

  bool freeLibrary(Handle module) override {
    return FreeLibrary(reinterpret_cast<HMODULE>(module)) != 0;
  }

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

  // --- Wipe checks and replacing written files ----------------------------------------------
  bool getFileStatusW(const std::u16string& path, FileStatus& status) override {
    return statusOfHandle(CreateFileW(wide(path), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                          status);
  }
  bool getFileStatusA(const std::string& path, FileStatus& status) override {
    return statusOfHandle(CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                          status);
  }
  bool moveFileExW(const std::u16string& from, const std::u16string& to,
                   std::uint32_t flags) override {
    return MoveFileExW(wide(from), wide(to), flags) != 0;
  }
  bool moveFileExA(const std::string& from, const std::string& to, std::uint32_t flags) override {
    if (MoveFileExA(from.c_str(), to.c_str(), flags)) return true;
    // The 9x family has no MoveFileEx: the old file goes only once the new one is complete.
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    if ((flags & MOVEFILE_REPLACE_EXISTING) != 0 && !DeleteFileA(to.c_str()) &&
        GetLastError() != ERROR_FILE_NOT_FOUND) {
      return false;
    }
    return MoveFileA(from.c_str(), to.c_str()) != 0;
  }
  bool flushBytes(Handle file) override { return FlushFileBuffers(toHandle(file)) != 0; }

  std::uint32_t getLastError() override { return GetLastError(); }

  // --- Text files ----------------------------------------------------------------------------
  Handle openBytes(const std::u16string& path, OpenMode mode) override {
    if (path.empty()) return kInvalidHandle;
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
      case OpenMode::kRead:
        break;
      case OpenMode::kWrite:
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
      case OpenMode::kAppend:
        access = GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    }
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file = INVALID_HANDLE_VALUE;
    if ((versionPlatformId() & 2u) != 0) {
      file = CreateFileW(wide(textFileLongPath(path)), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
      file = CreateFileA(toNarrow(fromLongPath(path, true)).c_str(), access, share, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) return kInvalidHandle;
    // SetFilePointerEx: the 32-bit SetFilePointer without a high half fails on files of 4 GiB
    // and more, and a log may grow that long.
    if (mode == OpenMode::kAppend && !SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END)) {
      CloseHandle(file);
      return kInvalidHandle;
    }
    return fromHandle(file);
  }

  std::int64_t readBytes(Handle file, char* buffer, std::int64_t size) override {
    if (size < 0) return -1;
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(toHandle(file), buffer, chunk, &read, nullptr)) return -1;
    return read;
  }

  bool writeBytes(Handle file, const char* data, std::int64_t size) override {
    while (size > 0) {
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(toHandle(file), data, chunk, &written, nullptr) || written == 0) {
        return false;
      }
      data += written;
      size -= written;
    }
    return true;
  }

  void closeBytes(Handle file) override {
    if (file != kInvalidHandle) CloseHandle(toHandle(file));
  }

  std::string toNarrow(const std::u16string& text) override {
    if (text.empty()) return {};
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_ACP, 0, source, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, source, length, out.data(), needed, nullptr, nullptr);
    return out;
  }

  std::u16string fromNarrow(std::string_view bytes) override {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(out.data()),
                        needed);
    return out;
  }
};

}  // namespace

namespace win32 {
void overrideVersionPlatformId(std::uint32_t platformId) { gPlatformIdOverride = platformId; }

FileIdentity fileIdentity(std::uint32_t volume, std::uint32_t indexHigh, std::uint32_t indexLow) {
  if (indexHigh == 0 && indexLow == 0) return {};
  FileIdentity identity;
  identity.volume = volume;
  identity.file = (static_cast<std::uint64_t>(indexHigh) << 32) | indexLow;
  identity.known = true;
  return identity;
}
}  // namespace win32

Platform& systemPlatform() {
  static Win32Platform platform;
  return platform;
}

}  // namespace twinnow
