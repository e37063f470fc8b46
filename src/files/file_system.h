#ifndef TWINNOW_FILES_FILE_SYSTEM_H_
#define TWINNOW_FILES_FILE_SYSTEM_H_

#include <cstdint>
#include <string>

#include "files/platform.h"

namespace twinnow {

// createFile's arguments for reading a file's content, as hashing and comparing do: shared with
// every other user, sequential, and with backup semantics so that the backup privilege counts.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kShareReadWriteDelete = 7;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kSequentialScanBackupSemantics = 0x08000000u | 0x02000000u;

// The file-system layer over one Platform: the platform family, and the thin path operations
// that every caller uses so that the wide/narrow and long-path choices are made in one place.
// Empty paths give the failure value without reaching the platform.
class FileSystem {
 public:
  explicit FileSystem(Platform& platform) : platform_(platform) {}

  Platform& platform() { return platform_; }

  // Sets bIsNT from the platform id (bit value 2) and returns it.
  bool detectPlatform();
  // True on the NT family: wide routines, long-path form.
  bool bIsNT() const { return bIsNT_; }
  // POSIX path rules ("/" separator, "~", case kept) instead of the Windows ones.
  bool isPosix() const { return platform_.isPosix(); }
  // The separator the walker and path folding use.
  char16_t separator() const { return isPosix() ? u'/' : u'\\'; }
  // addSlash with the family's separator: on POSIX, where "\" is part of a name, a text without
  // "/" still gets "/".
  std::u16string addSeparator(const std::u16string& text) const;

  // Attribute bits, or kInvalidAttributes.
  std::uint32_t getFileAttr(const std::u16string& path);
  bool setFileAttr(const std::u16string& path, std::uint32_t attributes);
  bool deleteFile(const std::u16string& path);
  // A platform file handle, or kInvalidHandle.
  Handle createFile(const std::u16string& path, std::uint32_t access, std::uint32_t shareMode,
                    std::uint32_t disposition, std::uint32_t flags);
  // Writes the size halves; leaves them alone for kInvalidHandle.
  void getOpenFileSize(Handle file, std::uint32_t& lSizeLow, std::uint32_t& lSizeHigh);
  // False for empty text, folders and unreadable attributes.
  bool fileExists(const std::u16string& path);
  // Where a folder or file really is, every link and junction on the way resolved, in the
  // family's form; only for comparing. Empty when the platform cannot tell.
  std::u16string finalPath(const std::u16string& path);
  // What the path names now; false when it cannot be found or opened.
  bool fileStatus(const std::u16string& path, FileStatus& status);
  // Renames `from` over `to` (replacing it).
  bool replaceFile(const std::u16string& from, const std::u16string& to);

 private:
  Platform& platform_;
  bool bIsNT_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_FILE_SYSTEM_H_
