// Whether a path lies on a disk that seeks: the storage property query of its volume's device.

#include <windows.h>
#include <winioctl.h>

#include <cwchar>
#include <vector>

#include "files/win32/platform_win32.h"
#include "util/path_helpers.h"

namespace twinnow::win32 {

Status seekPenalty(const std::u16string& path, bool* rotational) {
  *rotational = false;
  const auto* widePath = reinterpret_cast<LPCWSTR>(path.c_str());
  using VolumeRoutine = BOOL(WINAPI*)(LPCWSTR, LPWSTR, DWORD);
  static const auto volumePath = kernelRoutine<VolumeRoutine>("GetVolumePathNameW");
  static const auto volumeName = kernelRoutine<VolumeRoutine>("GetVolumeNameForVolumeMountPointW");
  const Status unknown = Status::failure(ERROR_NOT_SUPPORTED);
  if (volumePath == nullptr || volumeName == nullptr) return unknown;

  // The mount point holds at most the path and a backslash.
  std::vector<wchar_t> buffer(path.size() + 2, L'\0');
  if (!volumePath(widePath, buffer.data(), static_cast<DWORD>(buffer.size()))) return unknown;
  // Mount points are named in plain form ("C:\", "C:\mnt\").
  const std::u16string mountPoint =
      fromLongPath(reinterpret_cast<const char16_t*>(buffer.data()), true);
  // The volume's own name ("\\?\Volume{...}\") serves a volume mounted in a folder as well as
  // a drive; without its last backslash it opens the volume's device rather than its root.
  wchar_t volume[MAX_PATH] = {};
  if (!volumeName(reinterpret_cast<LPCWSTR>(mountPoint.c_str()), volume, MAX_PATH)) return unknown;
  const std::size_t length = wcslen(volume);
  if (length > 0 && volume[length - 1] == L'\\') volume[length - 1] = L'\0';

  // No access asked: the query needs none, and so no privilege either.
  const HANDLE device = CreateFileW(volume, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return unknown;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
  DWORD returned = 0;
  const BOOL answered = DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                                        &penalty, sizeof penalty, &returned, nullptr);
  CloseHandle(device);
  if (!answered || returned < sizeof penalty) return unknown;
  *rotational = penalty.IncursSeekPenalty != FALSE;
  return Status::success();
}

}  // namespace twinnow::win32
