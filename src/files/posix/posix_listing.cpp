#include "files/posix/posix_listing.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>

#include "files/posix/posix_error.h"
#include "util/utf8.h"

namespace twinnow::posix {

std::uint32_t attributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  return (st.st_mode & S_IWUSR) ? kAttrNormal : kAttrReadOnly;
}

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

class PosixListing final : public FolderListing {
 public:
  PosixListing(DIR* dir, FileIdentity folder) : FolderListing(folder), dir_(dir) {}
  ~PosixListing() override { ::closedir(dir_); }

  bool next(FolderEntry* entry) override {
    for (;;) {
      errno = 0;
      const dirent* found = ::readdir(dir_);
      if (found == nullptr) {
        if (errno != 0) end(posixError(errno));
        return false;
      }
      if (describe(found->d_name, entry)) return true;
    }
  }

 private:
  // Fills `entry` for `name`; false when the walker may not see it (a link to a non-folder, a
  // dangling link, a FIFO, socket or device).
  bool describe(const char* name, FolderEntry* entry) {
    // "." and ".." are never walked: named as folders without asking the system about them.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      *entry = FolderEntry{};
      entry->attributes = kAttrDirectory;
      entry->name = name[1] == '\0' ? u"." : u"..";
      return true;
    }
    const int dirFd = ::dirfd(dir_);
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    if (link) {
      // Links to folders are reported, marked as links as Windows marks a junction; everything
      // else behind a link is passed over.
      if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return false;
    } else if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
      return false;
    }
    *entry = FolderEntry{};
    entry->attributes = attributesOf(st) | (link ? kAttrReparsePoint : 0);
    entry->creationTime = fileTimeOf(st.st_ctim);
    entry->lastAccessTime = fileTimeOf(st.st_atim);
    entry->lastWriteTime = fileTimeOf(st.st_mtim);
    if (S_ISREG(st.st_mode)) entry->size = static_cast<std::uint64_t>(st.st_size);
    entry->name = utf8ToUtf16(name);
    entry->id = identityOf(st);
    return true;
  }

  DIR* dir_;
};

}  // namespace

Status listFolder(const std::string& folder, std::unique_ptr<FolderListing>* listing) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return posixError(errno);
  struct stat st;
  FileIdentity identity;
  if (::fstat(::dirfd(dir), &st) == 0) identity = identityOf(st);
  *listing = std::make_unique<PosixListing>(dir, identity);
  return Status::success();
}

}  // namespace twinnow::posix
