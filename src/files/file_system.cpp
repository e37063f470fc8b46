/*
 * Path operations here turn away an empty path, put any other through the path rules' long form,
 * and hand it to the one Platform. Most reduce the Status that comes back to a bool, a pointer or
 * a plain value, while openForComparing and holdFile pass it on with its reason. The long form
 * depends on the path family, so on an NT system detectPlatform has to run before paths are used.
 */
#include "files/file_system.h"

namespace twinnow {

// Without POSIX the rules start as Win9x, which agrees with bIsNT_ being false until
// detectPlatform runs. The platform is held by reference and must outlive this object.
FileSystem::FileSystem(Platform& platform)
    : platform_(platform), rules_(platform.isPosix() ? PathFamily::kPosix : PathFamily::kWin9x) {}

bool FileSystem::detectPlatform() {
  bIsNT_ = (platform_.platformId() & 2u) != 0;
  // An id of 2 selects kNt; an id of 1 has that bit clear and selects kWin9x. POSIX keeps the
  // constructor's rules whatever the id says.
  if (!platform_.isPosix()) rules_ = PathRules(bIsNT_ ? PathFamily::kNt : PathFamily::kWin9x);
  return bIsNT_;
}

std::uint32_t FileSystem::getFileAttr(const std::u16string& path) {
  if (path.empty()) return kInvalidAttributes;
  std::uint32_t attributes = kInvalidAttributes;
  if (!platform_.attributes(rules_.longForm(path), &attributes).ok()) return kInvalidAttributes;
  return attributes;
}

bool FileSystem::setFileAttr(const std::u16string& path, std::uint32_t attributes) {
  if (path.empty()) return false;
  return platform_.setAttributes(rules_.longForm(path), attributes).ok();
}

bool FileSystem::deleteFile(const std::u16string& path) {
  if (path.empty()) return false;
  return platform_.deleteFile(rules_.longForm(path)).ok();
}

std::unique_ptr<ReadableFile> FileSystem::createFile(const std::u16string& path) {
  std::unique_ptr<ReadableFile> file;
  // The Status is dropped, so a caller learns of a failure only from the null pointer, not why it
  // happened.
  if (!path.empty()) platform_.openForReading(rules_.longForm(path), &file);
  return file;
}

std::unique_ptr<ReadableFile> FileSystem::openListedFile(const std::u16string& path) {
  std::unique_ptr<ReadableFile> file;
  if (!path.empty()) platform_.openListedFile(rules_.longForm(path), &file);
  return file;
}

void FileSystem::getOpenFileSize(ReadableFile* file, std::uint32_t& lSizeLow,
                                 std::uint32_t& lSizeHigh) {
  if (file == nullptr) return;
  std::uint64_t size = 0;
  // As GetFileSize's answer, the halves are written whether or not it succeeded.
  if (!file->size(&size).ok()) size = 0xFFFFFFFFu;
  // A size of 0x140000000 gives low 0x40000000 and high 1. A failed query gives low 0xFFFFFFFF and
  // high 0, the same halves as a file of exactly 4294967295 bytes.
  lSizeLow = static_cast<std::uint32_t>(size);
  lSizeHigh = static_cast<std::uint32_t>(size >> 32);
}

bool FileSystem::fileExists(const std::u16string& path) {
  if (path.empty()) return false;
  std::uint32_t attributes = kInvalidAttributes;
  const Status status = platform_.attributes(rules_.longForm(path), &attributes);
  if (!status.ok() || attributes == kInvalidAttributes || (attributes & kAttrDirectory) != 0) {
    return false;
  }
  // Codes other than "none", "not found" and "access denied" left by the query mean the answer
  // is not to be trusted.
  const std::uint32_t code = status.code();
  // Only a status that passed ok() gets here, so an access-denied code left beside a success still
  // counts as existing.
  return code == kErrorSuccess || code == kErrorFileNotFound || code == kErrorAccessDenied;
}

std::u16string FileSystem::finalPath(const std::u16string& path) {
  std::u16string resolved;
  if (path.empty() || !platform_.finalPath(rules_.longForm(path), &resolved).ok()) return {};
  return resolved;
}

bool FileSystem::fileStatus(const std::u16string& path, FileStatus& status) {
  if (path.empty()) return false;
  return platform_.fileStatus(rules_.longForm(path), &status).ok();
}

bool FileSystem::onRotationalDisk(const std::u16string& path) {
  bool rotational = false;
  // The Status is ignored: the answer stays false unless the platform writes true.
  if (!path.empty()) platform_.onRotationalDisk(rules_.longForm(path), &rotational);
  return rotational;
}

Status FileSystem::openForComparing(const std::u16string& path,
                                    std::unique_ptr<ReadableFile>* file) {
  if (path.empty()) return Status::failure(kErrorInvalidParameter);
  return platform_.openForComparing(rules_.longForm(path), file);
}

Status FileSystem::holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) {
  if (path.empty()) return Status::failure(kErrorInvalidParameter);
  return platform_.holdFile(rules_.longForm(path), held);
}

bool FileSystem::replaceFile(const std::u16string& from, const std::u16string& to) {
  if (from.empty() || to.empty()) return false;
  return platform_.renameOver(rules_.longForm(from), rules_.longForm(to)).ok();
}

}  // namespace twinnow
