#ifndef TWINNOW_FILES_PLATFORM_H_
#define TWINNOW_FILES_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <string>

#include "util/byte_files.h"

namespace twinnow {

// Identity of a file-system object where the platform has one (device and inode on POSIX).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool known = false;
  bool operator==(const FileIdentity&) const = default;
};

// The platform's find record as an enumeration fills it: the size comes high half first.
// Wide enumerations fill `cFileName`, narrow ones `cFileNameA` (bytes in the narrow code page).
struct FindData {
  std::uint32_t dwFileAttributes = 0;
  std::uint64_t ftCreationTime = 0;
  std::uint64_t ftLastAccessTime = 0;
  std::uint64_t ftLastWriteTime = 0;
  std::uint32_t nFileSizeHigh = 0;
  std::uint32_t nFileSizeLow = 0;
  std::u16string cFileName;
  std::string cFileNameA;
  // The folder being listed and the entry itself (for a link to a folder, the folder it leads
  // to). Unknown where the platform gives none.
  FileIdentity folderId;
  FileIdentity entryId;
};

// What a path names at the moment of asking, links followed: for the checks before a wipe.
struct FileStatus {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;  // in the find record's units
  FileIdentity id;
};

// MoveFileEx: replace a file that already has the new name.
inline constexpr std::uint32_t kMoveReplaceExisting = 0x1;

inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrNormal = 0x80;
// On a find record: the entry is a link or junction (POSIX: a symbolic link to a folder).
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;

// The one place that calls the operating system: exactly the services the walker, path
// normalisation, the file-system layer, hashing, the privileges and the module check use.
// Routines keep the Win32 shape (wide "W" and narrow "A" members, -1 and 0 failure values);
// backends: posix/ and win32/, chosen at build time. Tests substitute scripted ones.
class Platform : public ByteFiles {
 public:
  ~Platform() override = default;

  // True on POSIX systems, whose path rules differ from the Windows families'.
  virtual bool isPosix() const = 0;
  // GetVersionExA's dwPlatformId: 2 NT family, 1 9x family, 0 on POSIX.
  virtual std::uint32_t versionPlatformId() = 0;

  // Directory enumeration. `search` is a folder followed by "*". kInvalidHandle on failure.
  virtual Handle findFirstFileW(const std::u16string& search, FindData& data) = 0;
  virtual bool findNextFileW(Handle find, FindData& data) = 0;
  virtual Handle findFirstFileA(const std::string& search, FindData& data) = 0;
  virtual bool findNextFileA(Handle find, FindData& data) = 0;
  virtual bool findClose(Handle find) = 0;

  // --- Where links lead, so that the walk stays inside the listed folders ---
  // The final path of an existing folder or file, every link and junction on the way resolved,
  // in the family's form (long-path form from the wide member). Empty when it cannot be known:
  // the object is missing, or the system has no such service (the 9x family, early NT).
  virtual std::u16string finalPathNameW(const std::u16string& path) = 0;
  virtual std::string finalPathNameA(const std::string& path) = 0;

  // ExpandEnvironmentStrings: %NAME% of set variables replaced. `buffer` receives at most
  // `size` units including the NUL (the text without it); returns the size the whole
  // expansion needs including the NUL, 0 on failure.
  virtual std::uint32_t expandEnvironmentStringsW(const std::u16string& source,
                                                  std::u16string& buffer, std::uint32_t size) = 0;
  virtual std::uint32_t expandEnvironmentStringsA(const std::string& source, std::string& buffer,
                                                  std::uint32_t size) = 0;
  virtual bool setEnvironmentVariableW(const std::u16string& name, const std::u16string& value) = 0;
  virtual bool setEnvironmentVariableA(const std::string& name, const std::string& value) = 0;

  // GetCurrentDirectory with a buffer of `size` units: the length without NUL when it fits
  // (the text in `buffer`), else the size needed including the NUL; 0 on failure.
  virtual std::uint32_t getCurrentDirectoryW(std::uint32_t size, std::u16string& buffer) = 0;
  virtual std::uint32_t getCurrentDirectoryA(std::uint32_t size, std::string& buffer) = 0;
  virtual bool setCurrentDirectoryW(const std::u16string& path) = 0;
  virtual bool setCurrentDirectoryA(const std::string& path) = 0;

  // Attributes (kInvalidAttributes on failure), delete, open.
  virtual std::uint32_t getFileAttributesW(const std::u16string& path) = 0;
  virtual std::uint32_t getFileAttributesA(const std::string& path) = 0;
  virtual bool setFileAttributesW(const std::u16string& path, std::uint32_t attributes) = 0;
  virtual bool setFileAttributesA(const std::string& path, std::uint32_t attributes) = 0;
  virtual bool deleteFileW(const std::u16string& path) = 0;
  virtual bool deleteFileA(const std::string& path) = 0;
  virtual Handle createFileW(const std::u16string& path, std::uint32_t access,
                             std::uint32_t shareMode, std::uint32_t disposition,
                             std::uint32_t flags) = 0;
  virtual Handle createFileA(const std::string& path, std::uint32_t access, std::uint32_t shareMode,
                             std::uint32_t disposition, std::uint32_t flags) = 0;
  // GetFileSize: the low half as result, the high half through `sizeHigh`.
  virtual std::uint32_t getFileSize(Handle file, std::uint32_t* sizeHigh) = 0;
  virtual bool closeHandle(Handle handle) = 0;

  // Read-only mapping. createFileMappingA gives 0 on failure; mapViewOfFile nullptr.
  virtual Handle createFileMappingA(Handle file, std::uint32_t protect, std::uint32_t sizeHigh,
                                    std::uint32_t sizeLow) = 0;
  virtual const void* mapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                                    std::uint32_t offsetLow, std::uint32_t length) = 0;
  virtual bool unmapViewOfFile(const void* view) = 0;
  // GetSystemInfo's dwAllocationGranularity (the page size on POSIX).
  virtual std::uint32_t allocationGranularity() = 0;
  // Runs `readView`, which reads a mapped view. False when the view's pages could not be read
  // (the file shrank under the mapping) instead of a crash.
  virtual bool guardViewAccess(const std::function<void()>& readView) = 0;

  // Privileges of the process's own token. On POSIX they all fail.
  virtual bool openProcessToken(std::uint32_t access, Handle& token) = 0;
  virtual bool lookupPrivilegeValueA(const std::string& name, std::uint64_t& luid) = 0;
  virtual bool adjustTokenPrivileges(Handle token, std::uint64_t luid,
                                     std::uint32_t attributes) = 0;

  // LoadLibraryExA: a bare name is looked for in the program's folder first. With flags 2
  // (LOAD_LIBRARY_AS_DATAFILE) nothing of it runs. Returns 0 on failure.
  virtual Handle loadLibraryExA(const std::string& name, std::uint32_t flags) = 0;
  virtual void* getProcAddress(Handle module, const char* name) = 0;
  virtual bool freeLibrary(Handle module) = 0;
  // Full path of the running executable, plain form.
  virtual std::u16string moduleFileName() = 0;

  // --- Wipe checks and replacing written files --------------------------------------------
  // The status of what `path` names now (GetFileInformationByHandle on a handle opened without
  // access; stat on POSIX). False when it cannot be found or opened.
  virtual bool getFileStatusW(const std::u16string& path, FileStatus& status) = 0;
  virtual bool getFileStatusA(const std::string& path, FileStatus& status) = 0;
  // MoveFileEx: renames `from` to `to`; with kMoveReplaceExisting an existing `to` is replaced,
  // in one step where the system can.
  virtual bool moveFileExW(const std::u16string& from, const std::u16string& to,
                           std::uint32_t flags) = 0;
  virtual bool moveFileExA(const std::string& from, const std::string& to, std::uint32_t flags) = 0;
  // (Flushing written bytes, which a replacement needs before its rename, is flushBytes of
  // ByteFiles.)

  // The platform's last-error code as the last call left it (Win32 codes: 2 not found,
  // 5 access denied; POSIX errno values are mapped onto them).
  virtual std::uint32_t getLastError() = 0;
};

// The backend this program was built with.
Platform& systemPlatform();

}  // namespace twinnow

#endif  // TWINNOW_FILES_PLATFORM_H_
