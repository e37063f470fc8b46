#ifndef TWINNOW_FILES_FILE_SYSTEM_H_
#define TWINNOW_FILES_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>

#include "files/path_rules.h"
#include "files/platform.h"
#include "util/status_or.h"

namespace twinnow {

// The file-system layer over one Platform: the platform family with its path rules, and the
// thin path operations every caller uses, so that the long-path form is chosen in one place.
// Empty paths fail (invalid parameter) without reaching the platform.
class FileSystem {
 public:
  explicit FileSystem(Platform& platform);

  Platform& platform() { return platform_; }

  // Sets bIsNT from the platform id (bit value 2), and the path rules with it; returns bIsNT.
  bool detectPlatform();
  // True on the NT family: long-path form.
  bool bIsNT() const { return bIsNT_; }
  const PathRules& rules() const { return rules_; }

  // Every answer carries the platform's Status: a failure says why, in the system's code.
  // The attribute bits.
  StatusOr<std::uint32_t> getFileAttr(const std::u16string& path);
  Status setFileAttr(const std::u16string& path, std::uint32_t attributes);
  Status deleteFile(const std::u16string& path);
  // The file opened for reading as hashing reads it (shared, sequential, backup semantics).
  StatusOr<std::unique_ptr<ReadableFile>> createFile(const std::u16string& path);
  // The same for a file the walk listed as a regular file, without the platform's type check
  // (see Platform::openListedFile); with `folders`, by its name in its folder's handle there
  // (Platform::openListedFileIn).
  StatusOr<std::unique_ptr<ReadableFile>> openListedFile(const std::u16string& path,
                                                         ListedFolders* folders = nullptr);
  // The size of an open file.
  StatusOr<std::uint64_t> getOpenFileSize(ReadableFile& file);
  // False for empty text, folders and unreadable attributes, and when the query left an error
  // code other than none, not found or access denied.
  bool fileExists(const std::u16string& path);
  // Where a folder or file really is, every link and junction on the way resolved, in the
  // family's form; only for comparing. A failure where the platform cannot tell.
  StatusOr<std::u16string> finalPath(const std::u16string& path);
  // What the path names now; a failure when it cannot be found or opened.
  StatusOr<FileStatus> fileStatus(const std::u16string& path);
  // Whether the path lies on a disk that reports itself rotational; a failure where the
  // platform cannot tell.
  StatusOr<bool> onRotationalDisk(const std::u16string& path);
  // A regular file opened for comparing with a held one (see Platform::openForComparing).
  StatusOr<std::unique_ptr<ReadableFile>> openForComparing(const std::u16string& path);
  // Takes hold of a file for deleting it (see Platform::holdFile).
  StatusOr<std::unique_ptr<HeldFile>> holdFile(const std::u16string& path);
  // Renames `from` over `to` (replacing it).
  Status replaceFile(const std::u16string& from, const std::u16string& to);

 private:
  // The answer of one platform query over a non-empty path, in the long-path form.
  template <typename T>
  StatusOr<T> ask(Status (Platform::*call)(const std::u16string&, T*), const std::u16string& path);

  Platform& platform_;
  bool bIsNT_ = false;
  PathRules rules_;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_FILE_SYSTEM_H_
