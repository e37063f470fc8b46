#ifndef TWINNOW_FILES_WIN32_CODES_H_
#define TWINNOW_FILES_WIN32_CODES_H_

// The Win32 values the program uses outside the Win32 backend: attribute bits, error codes and
// privilege attributes. Every backend speaks them, so callers test one set of values on every
// platform. Here without windows.h, which only the Win32 backend includes.

#include <cstdint>

namespace twinnow {

// GetFileAttributes' answer for a path it cannot query.
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;
inline constexpr std::uint32_t kAttrReadOnly = 0x01;   // FILE_ATTRIBUTE_READONLY
inline constexpr std::uint32_t kAttrDirectory = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
inline constexpr std::uint32_t kAttrNormal = 0x80;     // FILE_ATTRIBUTE_NORMAL
// A link or junction (POSIX: a symbolic link to a folder).
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT

// AdjustTokenPrivileges' attributes: SE_PRIVILEGE_ENABLED, and 0 to disable.
inline constexpr std::uint32_t kPrivilegeEnabled = 2;
inline constexpr std::uint32_t kPrivilegeDisabled = 0;

// Error codes (GetLastError).
inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorNotSameDevice = 17;
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorCallNotImplemented = 120;
inline constexpr std::uint32_t kErrorModNotFound = 126;
inline constexpr std::uint32_t kErrorProcNotFound = 127;
inline constexpr std::uint32_t kErrorDirNotEmpty = 145;
inline constexpr std::uint32_t kErrorEnvVarNotFound = 203;
inline constexpr std::uint32_t kErrorFilenameExcedRange = 206;
inline constexpr std::uint32_t kErrorDirectory = 267;
inline constexpr std::uint32_t kErrorIoPending = 997;
inline constexpr std::uint32_t kErrorFileInvalid = 1006;
inline constexpr std::uint32_t kErrorMappedAlignment = 1132;
inline constexpr std::uint32_t kErrorTooManyLinks = 1142;
inline constexpr std::uint32_t kErrorNoSuchPrivilege = 1313;
inline constexpr std::uint32_t kErrorPrivilegeNotHeld = 1314;

}  // namespace twinnow

#endif  // TWINNOW_FILES_WIN32_CODES_H_
