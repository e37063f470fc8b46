/*
 * Walks one folder's entries through a find handle and turns stat records into Windows-style
 * attributes, times and identities. findFirst splits the search, opens the folder and registers an
 * Object holding the directory stream, pattern and folder identity; findNext looks that Object up
 * and continues from where the stream stands, until findClose removes it. Both go through
 * readQualifying, which tests the name before the type. Results travel in the caller's FindData,
 * while failures are told through the last error.
 */
#include "files/posix/posix_find.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "files/posix/posix_objects.h"
#include "util/match_pattern.h"
#include "util/utf8.h"

namespace twinnow::posix {

std::uint32_t attributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  return (st.st_mode & S_IWUSR) ? kAttrNormal : kAttrReadOnly;
}

// Shifts the epoch, then counts in 100 ns units: 1970-01-01 plus 250 ns gives 11644473600 *
// 10000000 + 2, the remaining 50 ns being cut off.
std::uint64_t fileTimeOf(const struct timespec& ts) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;
  const std::int64_t seconds = static_cast<std::int64_t>(ts.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 10000000ULL +
         static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      true};
}

namespace {

// Fills `data` for `name` in the folder open as `object`; false when the entry is not one the
// walker may see (a link to a non-folder, a dangling link, a FIFO, socket or device).
bool describeEntry(Object& object, const char* name, FindData& data) {
  const int dirFd = ::dirfd(object.dir);
  struct stat st;
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const bool link = S_ISLNK(st.st_mode);
  // The second stat overwrites `st`, so the times and entryId filled in below are those of the
  // target folder, not of the link.
  if (link) {
    // Links to folders are reported, marked as links; everything else behind a link is passed
    // over.
    if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return false;
  } else if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
    return false;
  }
  // Clears what an earlier entry left in `data`; a folder would otherwise keep the size of the
  // file before it.
  data = FindData{};
  data.dwFileAttributes = attributesOf(st) | (link ? kAttrReparsePoint : 0);
  data.ftCreationTime = fileTimeOf(st.st_ctim);
  data.ftLastAccessTime = fileTimeOf(st.st_atim);
  data.ftLastWriteTime = fileTimeOf(st.st_mtim);
  if (S_ISREG(st.st_mode)) {
    // A file of 5 GiB (0x140000000 bytes) gives a high half of 1 and a low half of 0x40000000.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<std::uint32_t>(size >> 32);
    data.nFileSizeLow = static_cast<std::uint32_t>(size);
  }
  data.cFileNameA = name;
  data.folderId = object.folderId;
  data.entryId = identityOf(st);
  return true;
}

bool nameMatches(const Object& object, const char* name) {
  if (object.pattern == "*") return true;
  return matchPattern(utf8ToUtf16(name), utf8ToUtf16(object.pattern));
}

// Reads entries until one qualifies; false with ERROR_NO_MORE_FILES at the end.
bool readQualifying(Object& object, FindData& data) {
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // only a zero set beforehand tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(object.dir);
    if (entry == nullptr) {
      setLastError(errno == 0 ? kErrorNoMoreFiles : errorFromErrno(errno));
      return false;
    }
    // The name goes first, so entries outside the pattern cost no stat.
    if (nameMatches(object, entry->d_name) && describeEntry(object, entry->d_name, data)) {
      setLastError(kErrorSuccess);
      return true;
    }
  }
}

}  // namespace

Handle findFirst(const std::string& search, FindData& data) {
  const auto slash = search.rfind('/');
  auto object = std::make_unique<Object>(Object::Kind::kFind);
  object->pattern = slash == std::string::npos ? search : search.substr(slash + 1);
  if (object->pattern.empty()) {
    setLastError(kErrorFileNotFound);
    return kInvalidHandle;
  }
  const std::string folder =
      slash == std::string::npos ? std::string(".") : search.substr(0, slash + 1);
  object->dir = ::opendir(folder.c_str());
  if (object->dir == nullptr) {
    setLastErrorFromErrno(errno);
    return kInvalidHandle;
  }
  struct stat st;
  if (::fstat(::dirfd(object->dir), &st) == 0) object->folderId = identityOf(st);
  if (!readQualifying(*object, data)) {
    // Replaces the error readQualifying set, so a first search without a result ends differently
    // from findNext running out.
    setLastError(kErrorFileNotFound);
    return kInvalidHandle;
  }
  return handles().add(std::move(object));
}

bool findNext(Handle find, FindData& data) {
  Object* object = handles().get(find, Object::Kind::kFind);
  if (object == nullptr) {
    setLastError(kErrorInvalidHandle);
    return false;
  }
  return readQualifying(*object, data);
}

bool findClose(Handle find) {
  if (!handles().removeKind(find, Object::Kind::kFind)) {
    setLastError(kErrorInvalidHandle);
    return false;
  }
  return true;
}

std::string realPath(const std::string& path) {
  // With no buffer given realpath allocates one, so a result longer than PATH_MAX is refused
  // rather than cut.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (real == nullptr) {
    setLastErrorFromErrno(errno);
    return {};
  }
  setLastError(kErrorSuccess);
  // The returned string copies the characters before `real` frees the buffer.
  return real.get();
}

}  // namespace twinnow::posix
