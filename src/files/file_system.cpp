#include "files/file_system.h"

#include <utility>

namespace twinnow {

FileSystem::FileSystem(Platform& platform)
    : platform_(platform), rules_(platform.isPosix() ? PathFamily::kPosix : PathFamily::kWin9x) {}

bool FileSystem::detectPlatform() {
  bIsNT_ = (platform_.platformId() & 2u) != 0;
  if (!platform_.isPosix()) rules_ = PathRules(bIsNT_ ? PathFamily::kNt : PathFamily::kWin9x);
  return bIsNT_;
}

namespace {

Status emptyPath() { return Status::failure(kErrorInvalidParameter); }

}  // namespace

StatusOr<std::uint32_t> FileSystem::getFileAttr(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  std::uint32_t attributes = kInvalidAttributes;
  const Status status = platform_.attributes(rules_.longForm(path), &attributes);
  if (!status.ok()) return status;
  return StatusOr<std::uint32_t>(attributes, status);
}

Status FileSystem::setFileAttr(const std::u16string& path, std::uint32_t attributes) {
  if (path.empty()) return emptyPath();
  return platform_.setAttributes(rules_.longForm(path), attributes);
}

Status FileSystem::deleteFile(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  return platform_.deleteFile(rules_.longForm(path));
}

StatusOr<std::unique_ptr<ReadableFile>> FileSystem::createFile(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  std::unique_ptr<ReadableFile> file;
  const Status status = platform_.openForReading(rules_.longForm(path), &file);
  if (!status.ok()) return status;
  return StatusOr<std::unique_ptr<ReadableFile>>(std::move(file), status);
}

StatusOr<std::unique_ptr<ReadableFile>> FileSystem::openListedFile(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  std::unique_ptr<ReadableFile> file;
  const Status status = platform_.openListedFile(rules_.longForm(path), &file);
  if (!status.ok()) return status;
  return StatusOr<std::unique_ptr<ReadableFile>>(std::move(file), status);
}

StatusOr<std::uint64_t> FileSystem::getOpenFileSize(ReadableFile& file) {
  std::uint64_t size = 0;
  const Status status = file.size(&size);
  if (!status.ok()) return status;
  return size;
}

bool FileSystem::fileExists(const std::u16string& path) {
  const StatusOr<std::uint32_t> attributes = getFileAttr(path);
  if (!attributes.ok() || *attributes == kInvalidAttributes ||
      (*attributes & kAttrDirectory) != 0) {
    return false;
  }
  // Codes other than "none", "not found" and "access denied" left by the query mean the answer
  // is not to be trusted.
  const std::uint32_t code = attributes.status().code();
  return code == kErrorSuccess || code == kErrorFileNotFound || code == kErrorAccessDenied;
}

StatusOr<std::u16string> FileSystem::finalPath(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  std::u16string resolved;
  const Status status = platform_.finalPath(rules_.longForm(path), &resolved);
  if (!status.ok()) return status;
  return resolved;
}

StatusOr<FileStatus> FileSystem::fileStatus(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  FileStatus found;
  const Status status = platform_.fileStatus(rules_.longForm(path), &found);
  if (!status.ok()) return status;
  return found;
}

StatusOr<bool> FileSystem::onRotationalDisk(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  bool rotational = false;
  const Status status = platform_.onRotationalDisk(rules_.longForm(path), &rotational);
  if (!status.ok()) return status;
  return rotational;
}

StatusOr<std::unique_ptr<ReadableFile>> FileSystem::openForComparing(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  std::unique_ptr<ReadableFile> file;
  const Status status = platform_.openForComparing(rules_.longForm(path), &file);
  if (!status.ok()) return status;
  return StatusOr<std::unique_ptr<ReadableFile>>(std::move(file), status);
}

StatusOr<std::unique_ptr<HeldFile>> FileSystem::holdFile(const std::u16string& path) {
  if (path.empty()) return emptyPath();
  std::unique_ptr<HeldFile> held;
  const Status status = platform_.holdFile(rules_.longForm(path), &held);
  if (!status.ok()) return status;
  return StatusOr<std::unique_ptr<HeldFile>>(std::move(held), status);
}

Status FileSystem::replaceFile(const std::u16string& from, const std::u16string& to) {
  if (from.empty() || to.empty()) return emptyPath();
  return platform_.renameOver(rules_.longForm(from), rules_.longForm(to));
}

}  // namespace twinnow
