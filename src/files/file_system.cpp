/*
 * Path operations are checked for empty text, put into the long form of the current path rules and
 * passed to the platform. Queries that yield a value share ask(), while the others repeat the same
 * steps themselves. The rules depend on the platform family, so off POSIX detectPlatform() has to
 * run before paths are used on an NT system; until then the Win9x rules apply.
 */
#include "files/file_system.h"

#include <utility>

namespace twinnow {

FileSystem::FileSystem(Platform& platform)
    : platform_(platform), rules_(platform.isPosix() ? PathFamily::kPosix : PathFamily::kWin9x) {}

bool FileSystem::detectPlatform() {
  // Only the bit of value 2 counts: an id of 2 gives true, an id of 1 gives false. On POSIX the
  // flag is still set from the id, but the rules stay as constructed.
  bIsNT_ = (platform_.platformId() & 2u) != 0;
  if (!platform_.isPosix()) rules_ = PathRules(bIsNT_ ? PathFamily::kNt : PathFamily::kWin9x);
  return bIsNT_;
}

namespace {

Status emptyPath() { return Status::failure(kErrorInvalidParameter); }

}  // namespace

// `call` names the Platform query to run, and T follows from its output parameter. The template is
// private and defined here, so its uses have to stay in this file.
template <typename T>
StatusOr<T> FileSystem::ask(Status (Platform::*call)(const std::u16string&, T*),
                            const std::u16string& path) {
  if (path.empty()) return emptyPath();
  T value{};
  const Status status = (platform_.*call)(rules_.longForm(path), &value);
  if (!status.ok()) return status;
  // The status travels with the value even on success, because an ok answer may still carry a
  // code, which fileExists() reads.
  return StatusOr<T>(std::move(value), status);
}

StatusOr<std::uint32_t> FileSystem::getFileAttr(const std::u16string& path) {
  return ask(&Platform::attributes, path);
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
  return ask(&Platform::openForReading, path);
}

StatusOr<std::unique_ptr<ReadableFile>> FileSystem::openListedFile(const std::u16string& path,
                                                                   ListedFolders* folders) {
  // Without `folders` this is an ordinary query. With it the platform call takes an extra argument
  // that does not fit ask(), so the empty check, long form and status handling are written out
  // below and must be kept in step with ask().
  if (folders == nullptr) return ask(&Platform::openListedFile, path);
  if (path.empty()) return emptyPath();
  std::unique_ptr<ReadableFile> file;
  const Status status = platform_.openListedFileIn(folders, rules_.longForm(path), &file);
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
  // The order matters: the value may be read only once the answer is known to be ok, and the
  // invalid marker is ruled out before the directory bit is tested.
  if (!attributes.ok() || *attributes == kInvalidAttributes ||
      (*attributes & kAttrDirectory) != 0) {
    return false;
  }
  // Codes other than "none", "not found" and "access denied" left by the query mean the answer
  // is not to be trusted.
  const std::uint32_t code = attributes.status().code();
  // Reached only with usable attributes of something other than a folder, so "not found" here is a
  // leftover code and does not turn the answer to false.
  return code == kErrorSuccess || code == kErrorFileNotFound || code == kErrorAccessDenied;
}

StatusOr<std::u16string> FileSystem::finalPath(const std::u16string& path) {
  return ask(&Platform::finalPath, path);
}

StatusOr<FileStatus> FileSystem::fileStatus(const std::u16string& path) {
  return ask(&Platform::fileStatus, path);
}

StatusOr<bool> FileSystem::onRotationalDisk(const std::u16string& path) {
  return ask(&Platform::onRotationalDisk, path);
}

StatusOr<std::unique_ptr<ReadableFile>> FileSystem::openForComparing(const std::u16string& path) {
  return ask(&Platform::openForComparing, path);
}

StatusOr<std::unique_ptr<HeldFile>> FileSystem::holdFile(const std::u16string& path) {
  return ask(&Platform::holdFile, path);
}

Status FileSystem::replaceFile(const std::u16string& from, const std::u16string& to) {
  // Either path being empty fails the whole call before anything is renamed.
  if (from.empty() || to.empty()) return emptyPath();
  return platform_.renameOver(rules_.longForm(from), rules_.longForm(to));
}

}  // namespace twinnow
