// What replaces a held duplicate by the copy that stays on the NT family (see
// HeldFile::replaceByLink and shareBlocks): renaming the held file through its handle, checking
// the kept copy, and cloning its extents where the volume counts references to blocks (ReFS).

#include <windows.h>

#include <cstring>
#include <vector>

#include "files/win32/platform_win32.h"

namespace twinnow::win32 {
namespace {

// Both character types are 16 bits wide on Windows, so only the pointer's type changes. The
// pointer lasts no longer than `text`.
LPCWSTR wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

using SetInformationRoutine = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
using VolumeInformationRoutine = BOOL(WINAPI*)(HANDLE, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD,
                                               LPWSTR, DWORD);

// winioctl.h's values, which the MinGW headers here do not have.
constexpr DWORD kSupportsBlockRefcounting = 0x08000000;  // FILE_SUPPORTS_BLOCK_REFCOUNTING
constexpr DWORD kDuplicateExtentsToFile = 0x00098344;    // FSCTL_DUPLICATE_EXTENTS_TO_FILE
// Handed to the device call byte for byte, so field order and types must stay as the system
// defines them.
struct DuplicateExtentsData {                            // DUPLICATE_EXTENTS_DATA
  HANDLE FileHandle;
  LARGE_INTEGER SourceFileOffset;
  LARGE_INTEGER TargetFileOffset;
  LARGE_INTEGER ByteCount;
};

// Compares identity, size and write time and reads no contents. A path that now names another file
// fails on the id even if size and time agree.
bool sameState(const FileStatus& now, const FileStatus& verified) {
  return now.regular && now.id == verified.id && now.size == verified.size &&
         now.lastWrite == verified.lastWrite;
}

// A file system without the operation answers with one of these.
Status unlessUnsupported(Status failure) {
  // Any other code passes through unchanged, so a caller can tell a volume that cannot do this
  // from a failure such as denied access.
  const std::uint32_t code = failure.code();
  if (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED) {
    return Status::failure(kErrorNotSupported);
  }
  return failure;
}

// Splits the 64-bit count into halves: 0x0000000500000007 gives low 7 and high 5.
FILETIME fileTimeOf(std::uint64_t time) {
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(time);
  out.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return out;
}

// The volume's cluster size, which cloned ranges are counted in; 0 when it cannot be told.
DWORD clusterSize(const std::u16string& path) {
  wchar_t root[MAX_PATH + 1];
  DWORD sectors = 0;
  DWORD bytes = 0;
  DWORD freeClusters = 0;
  DWORD clusters = 0;
  // The free-space query wants a volume's root rather than a file's path, so the root is found
  // first.
  if (!GetVolumePathNameW(wide(path), root, MAX_PATH + 1) ||
      !GetDiskFreeSpaceW(root, &sectors, &bytes, &freeClusters, &clusters)) {
    return 0;
  }
  // For example, 8 sectors of 512 bytes make 4096.
  return sectors * bytes;
}

}  // namespace

// Renames whatever the handle has open, even if its path has changed since. The handle needs
// DELETE access.
Status renameOpenFile(void* file, const std::u16string& to) {
  const auto setInformation = kernelRoutine<SetInformationRoutine>("SetFileInformationByHandle");
  if (setInformation == nullptr) return Status::failure(kErrorNotSupported);
  // The length field counts bytes without a terminator: a name of 10 characters gives 20.
  const std::size_t nameBytes = to.size() * sizeof(wchar_t);
  // The struct already has room for one character, and the vector starts zeroed, so the copied
  // name is followed by a NUL.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // A name already taken makes the call fail instead of overwriting that file.
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, to.data(), nameBytes);
  if (!setInformation(static_cast<HANDLE>(file), FileRenameInfo, info,
                      static_cast<DWORD>(buffer.size()))) {
    return windowsError();
  }
  return Status::success();
}

// A kept copy that is gone and one that has changed give the same code; other failures to read it
// keep their own. Ownership counts only when `owner` is set.
Status checkKept(const std::u16string& keptPath, const FileStatus& kept, bool owner) {
  FileStatus now;
  const Status got = fileStatus(keptPath, &now);
  if (got.code() == ERROR_FILE_NOT_FOUND || got.code() == ERROR_PATH_NOT_FOUND) {
    return Status::failure(kErrorFileInvalid);
  }
  if (!got.ok()) return got;
  return sameState(now, kept) && (!owner || now.ownership == kept.ownership)
             ? Status::success()
             : Status::failure(kErrorFileInvalid);
}

Status volumeFlags(void* file, std::uint32_t* flags) {
  static const auto volumeInformation =
      kernelRoutine<VolumeInformationRoutine>("GetVolumeInformationByHandleW");
  if (volumeInformation == nullptr) return Status::failure(kErrorNotSupported);
  // DWORD and std::uint32_t are distinct types here, hence the local. `*flags` is written only on
  // success.
  DWORD got = 0;
  if (!volumeInformation(static_cast<HANDLE>(file), nullptr, 0, nullptr, nullptr, &got, nullptr,
                         0)) {
    return windowsError();
  }
  *flags = got;
  return Status::success();
}

// A volume whose flags cannot be read counts as one without the feature.
Status supportsBlockSharing(void* file) {
  std::uint32_t flags = 0;
  if (!volumeFlags(file, &flags).ok() || (flags & kSupportsBlockRefcounting) == 0) {
    return Status::failure(kErrorNotSupported);
  }
  return Status::success();
}

// Both files must lie on one volume, as the target's cluster size serves for both. A failure
// midway leaves the ranges before it cloned.
Status duplicateExtents(void* target, const std::u16string& targetPath,
                        const std::u16string& keptPath, const FileStatus& kept) {
  const DWORD cluster = clusterSize(targetPath);
  if (cluster == 0) return windowsError();
  // Sharing only reads keeps others from opening the kept copy to write or delete it until the
  // handle closes, so the state check below comes after this open.
  const HANDLE source = CreateFileW(wide(keptPath), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) return windowsError();
  FileStatus now;
  Status status = statusOfHandle(source, &now);
  if (status.ok() && !sameState(now, kept)) status = Status::failure(kErrorFileInvalid);
  // A call clones less than 4 GiB; ranges are whole clusters, the last one reaching past the
  // end as the call allows.
  const std::uint64_t chunk = (std::uint64_t{1} << 30) / cluster * cluster;
  // An empty file makes no call, and the first failure ends the loop.
  for (std::uint64_t offset = 0; status.ok() && offset < kept.size; offset += chunk) {
    const std::uint64_t left = kept.size - offset;
    // With 4096-byte clusters, a remainder of 10000 bytes rounds up to 12288, three clusters.
    const std::uint64_t bytes = left < chunk ? (left + cluster - 1) / cluster * cluster : chunk;
    DuplicateExtentsData data;
    data.FileHandle = source;
    data.SourceFileOffset.QuadPart = static_cast<LONGLONG>(offset);
    data.TargetFileOffset.QuadPart = static_cast<LONGLONG>(offset);
    data.ByteCount.QuadPart = static_cast<LONGLONG>(bytes);
    DWORD returned = 0;
    if (!DeviceIoControl(static_cast<HANDLE>(target), kDuplicateExtentsToFile, &data, sizeof data,
                         nullptr, 0, &returned, nullptr)) {
      status = unlessUnsupported(windowsError());
    }
  }
  CloseHandle(source);
  return status;
}

// The null arguments leave creation and access times as they are.
Status keepLastWrite(void* file, std::uint64_t lastWrite) {
  const FILETIME time = fileTimeOf(lastWrite);
  return SetFileTime(static_cast<HANDLE>(file), nullptr, nullptr, &time) ? Status::success()
                                                                         : windowsError();
}

// The new name comes first, the existing file second.
Status linkByName(const std::u16string& link, const std::u16string& existing) {
  if (CreateHardLinkW(wide(link), wide(existing), nullptr)) return Status::success();
  return unlessUnsupported(windowsError());
}

// The text is stored as given, so a relative one is resolved from the link's folder, and its
// target need not exist.
Status symlinkByName(const std::u16string& link, const std::u16string& text) {
  using SymlinkRoutine = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
  const auto create = kernelRoutine<SymlinkRoutine>("CreateSymbolicLinkW");
  if (create == nullptr) return Status::failure(kErrorNotSupported);
  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, which systems before it refuse as a bad
  // parameter.
  constexpr DWORD kAllowUnprivilegedCreate = 0x2;
  if (create(wide(link), wide(text), kAllowUnprivilegedCreate)) return Status::success();
  // Only a refused flag earns a second try without it; other errors, such as a missing privilege,
  // are returned from the first.
  if (GetLastError() == ERROR_INVALID_PARAMETER && create(wide(link), wide(text), 0)) {
    return Status::success();
  }
  return windowsError();
}

}  // namespace twinnow::win32
