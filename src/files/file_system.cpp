#include "files/file_system.h"

#include "util/path_helpers.h"

namespace twinnow {

bool FileSystem::detectPlatform() {
  bIsNT_ = (platform_.versionPlatformId() & 2u) != 0;
  return bIsNT_;
}

std::u16string FileSystem::addSeparator(const std::u16string& text) const {
  if (!isPosix()) return addSlash(text);
  if (!text.empty() && text.back() == u'/') return text;
  return text + u'/';
}

std::uint32_t FileSystem::getFileAttr(const std::u16string& path) {
  if (path.empty()) return kInvalidAttributes;
  const std::u16string longPath = toLongPath(path, bIsNT_);
  if (bIsNT_) return platform_.getFileAttributesW(longPath);
  return platform_.getFileAttributesA(platform_.toNarrow(longPath));
}

bool FileSystem::setFileAttr(const std::u16string& path, std::uint32_t attributes) {
  if (path.empty()) return false;
  const std::u16string longPath = toLongPath(path, bIsNT_);
  if (bIsNT_) return platform_.setFileAttributesW(longPath, attributes);
  return platform_.setFileAttributesA(platform_.toNarrow(longPath), attributes);
}

bool FileSystem::deleteFile(const std::u16string& path) {
  if (path.empty()) return false;
  const std::u16string longPath = toLongPath(path, bIsNT_);
  if (bIsNT_) return platform_.deleteFileW(longPath);
  return platform_.deleteFileA(platform_.toNarrow(longPath));
}

Handle FileSystem::createFile(const std::u16string& path, std::uint32_t access,
                              std::uint32_t shareMode, std::uint32_t disposition,
                              std::uint32_t flags) {
  if (path.empty()) return kInvalidHandle;
  const std::u16string longPath = toLongPath(path, bIsNT_);
  if (bIsNT_) return platform_.createFileW(longPath, access, shareMode, disposition, flags);
  return platform_.createFileA(platform_.toNarrow(longPath), access, shareMode, disposition, flags);
}

void FileSystem::getOpenFileSize(Handle file, std::uint32_t& lSizeLow, std::uint32_t& lSizeHigh) {
  if (file == kInvalidHandle) return;
  std::uint32_t high = 0;
  const std::uint32_t low = platform_.getFileSize(file, &high);
  lSizeLow = low;
  lSizeHigh = high;
}

bool FileSystem::fileExists(const std::u16string& path) {
  if (path.empty()) return false;
  const std::uint32_t attributes = getFileAttr(path);
  if (attributes == kInvalidAttributes || (attributes & kAttrDirectory) != 0) return false;
  // The last error as the query left it; codes other than "none", "not found" and "access
  // denied" mean the answer is not to be trusted.
  const std::uint32_t error = platform_.getLastError();
  return error == 0 || error == 2 || error == 5;
}

std::u16string FileSystem::finalPath(const std::u16string& path) {
  if (path.empty()) return {};
  const std::u16string longPath = toLongPath(path, bIsNT_);
  if (bIsNT_) return platform_.finalPathNameW(longPath);
  return platform_.fromNarrow(platform_.finalPathNameA(platform_.toNarrow(longPath)));
}

bool FileSystem::fileStatus(const std::u16string& path, FileStatus& status) {
  if (path.empty()) return false;
  const std::u16string longPath = toLongPath(path, bIsNT_);
  if (bIsNT_) return platform_.getFileStatusW(longPath, status);
  return platform_.getFileStatusA(platform_.toNarrow(longPath), status);
}

bool FileSystem::replaceFile(const std::u16string& from, const std::u16string& to) {
  if (from.empty() || to.empty()) return false;
  const std::u16string longFrom = toLongPath(from, bIsNT_);
  const std::u16string longTo = toLongPath(to, bIsNT_);
  if (bIsNT_) return platform_.moveFileExW(longFrom, longTo, kMoveReplaceExisting);
  return platform_.moveFileExA(platform_.toNarrow(longFrom), platform_.toNarrow(longTo),
                               kMoveReplaceExisting);
}

}  // namespace twinnow
