// Where a link or junction leads, through GetFinalPathNameByHandle. The routine exists from
// Windows Vista on; it is looked up at run time so that the program still starts where it is
// missing, and every link is then taken to lead outside.

#include <windows.h>

#include <string>
#include <vector>

#include "files/win32/platform_win32.h"

namespace twinnow::win32 {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kFileNameNormalized = 0;  // FILE_NAME_NORMALIZED | VOLUME_NAME_DOS

// Opens `object` (a folder too, following every link on the way) and asks `finalPath` for its
// name, growing the buffer as the routine asks.
template <typename Char, typename Routine, typename OpenFn>
std::basic_string<Char> finalName(Routine finalPath, OpenFn open) {
  if (finalPath == nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return {};
  }
  const HANDLE object = open();
  if (object == INVALID_HANDLE_VALUE) return {};
  std::vector<Char> buffer(MAX_PATH + 1);
  DWORD length = 0;
  for (;;) {
    length =
        finalPath(object, buffer.data(), static_cast<DWORD>(buffer.size()), kFileNameNormalized);
    if (length < buffer.size()) break;
    buffer.resize(static_cast<std::size_t>(length) + 1);
  }
  const DWORD error = GetLastError();
  CloseHandle(object);
  SetLastError(error);
  return std::basic_string<Char>(buffer.data(), length);
}

}  // namespace

std::u16string finalPathW(const std::u16string& path) {
  using Routine = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  static const auto routine = kernelRoutine<Routine>("GetFinalPathNameByHandleW");
  const std::wstring name = finalName<wchar_t>(routine, [&] {
    return CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), 0, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  });
  return std::u16string(reinterpret_cast<const char16_t*>(name.data()), name.size());
}

std::u16string finalPathOfHandle(void* handle) {
  using Routine = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  static const auto routine = kernelRoutine<Routine>("GetFinalPathNameByHandleW");
  const std::wstring name = finalName<wchar_t>(routine, [&] {
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE self = GetCurrentProcess();
    DuplicateHandle(self, handle, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
  });
  return std::u16string(reinterpret_cast<const char16_t*>(name.data()), name.size());
}

std::string finalPathA(const std::string& path) {
  using Routine = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  static const auto routine = kernelRoutine<Routine>("GetFinalPathNameByHandleA");
  return finalName<char>(routine, [&] {
    return CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  });
}

}  // namespace twinnow::win32
