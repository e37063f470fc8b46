// The POSIX backend of the platform seam (Linux, macOS): paths are encoded as UTF-8 (invalid
// bytes carried as U+DC80 + byte) and handed to POSIX directly.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/platform.h"
#include "files/posix/posix_batch_read.h"
#include "files/posix/posix_env.h"
#include "files/posix/posix_error.h"
#include "files/posix/posix_files.h"
#include "files/posix/posix_folder_table.h"
#include "files/posix/posix_hold.h"
#include "files/posix/posix_listing.h"
#include "files/posix/posix_status.h"
#include "files/posix/posix_storage.h"
#include "util/utf8.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace twinnow {
namespace {

using posix::posixError;

// The path of the running program as bytes, or an empty string when the system does not give it.
// Both modulePath and moduleFileName pass through here, so they have to cope with the empty
// result.
std::string executablePath() {
#ifdef __APPLE__
  std::uint32_t size = 0;
  // With no room given the call fails but stores the size it needs, which the second call then
  // uses.
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
  // The size covers the terminating zero, so the string is cut at the first zero byte; otherwise
  // it would end in stray zeros and names appended to it would be lost to C calls.
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  return path;
#else
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    // readlink cuts a long result silently and adds no terminator, so a completely filled buffer
    // may hold only part of the path. With 4096 bytes, a result of 4095 is accepted, while 4096
    // leads to another try with 8192.
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
#endif
}

// A bare module name is looked for beside the program first.
std::string modulePath(const std::string& name) {
  // A name with a slash already says where the module is and is taken as it stands.
  if (name.find('/') != std::string::npos) return name;
  const std::string exe = executablePath();
  // Keeps the folder with its slash: "/opt/app/tool" and "x.so" give "/opt/app/x.so". When the
  // program's path is empty, rfind returns npos, npos + 1 wraps to 0, and the bare name is left.
  const std::string beside = exe.substr(0, exe.rfind('/') + 1) + name;
  // If nothing readable lies beside the program the bare name is returned, which leaves dlopen to
  // search its usual library folders.
  return ::access(beside.c_str(), R_OK) == 0 ? beside : name;
}

// Owns the handle from dlopen and closes it on destruction, so pointers obtained from routine must
// not be used once this object is gone.
class PosixModule final : public LoadedModule {
 public:
  explicit PosixModule(void* module) : module_(module) {}
  ~PosixModule() override { ::dlclose(module_); }
  void* routine(const char* name) override { return ::dlsym(module_, name); }

 private:
  void* module_;
};

// The errno a failure stands for: its own, else the nearest to its Win32 code.
int errnoOf(const Status& failure) {
  // A system code comes first because it is exact, while several errno values may share one Win32
  // code. A sharing violation without a system code, for instance, is described as EBUSY.
  if (failure.systemCode() != 0) return failure.systemCode();
  switch (failure.code()) {
    case kErrorFileNotFound:
      return ENOENT;
    case kErrorPathNotFound:
      return ENOTDIR;
    case kErrorAccessDenied:
      return EACCES;
    case kErrorSharingViolation:
      return EBUSY;
    case kErrorFileExists:
      return EEXIST;
    case kErrorDiskFull:
      return ENOSPC;
    case kErrorFilenameExcedRange:
      return ENAMETOOLONG;
    case kErrorNotEnoughMemory:
      return ENOMEM;
    case kErrorInvalidParameter:
      return EINVAL;
    default:
      return EIO;
  }
}

class PosixPlatform final : public Platform {
 public:
  // Made on the first use of the system's platform, in the scanner before any thread starts.
  PosixPlatform() { posix::growDescriptorTable(); }

  bool isPosix() const override { return true; }
  std::uint32_t platformId() override { return 0; }

  Status listFolder(const std::u16string& folder,
                    std::unique_ptr<FolderListing>* listing) override {
    return posix::listFolder(utf16ToUtf8(folder), listing);
  }
  // The parent handle is only lent as a raw pointer for this call; the caller's shared_ptr keeps
  // it alive. The folder stays UTF-16 here, unlike in listFolder.
  Status listSubfolder(const std::shared_ptr<const FolderHandle>& parent,
                       const std::u16string& folder, std::size_t nameLength, bool link,
                       std::unique_ptr<FolderListing>* listing) override {
    return posix::listSubfolder(parent.get(), folder, nameLength, link, listing);
  }

  Status finalPath(const std::u16string& path, std::u16string* resolved) override {
    // With no buffer given realpath allocates one, so a result longer than PATH_MAX is refused
    // rather than cut.
    char* real = ::realpath(utf16ToUtf8(path).c_str(), nullptr);
    if (real == nullptr) return posixError(errno);
    *resolved = utf8ToUtf16(real);
    // realpath allocated the buffer with malloc, so it is freed here, after the conversion has
    // copied it.
    std::free(real);
    return Status::success();
  }

  // On success room counts the terminating zero as well: a result of 3 units gives 4. On failure
  // neither output is written.
  Status expandEnvironment(const std::u16string& text, std::uint32_t* room,
                           std::u16string* expanded) override {
    std::string result;
    if (!posix::expandPercentReferences(utf16ToUtf8(text), result)) {
      return Status::failure(kErrorInvalidParameter);
    }
    *expanded = utf8ToUtf16(result);
    *room = static_cast<std::uint32_t>(expanded->size() + 1);
    return Status::success();
  }

  Status setEnvironmentVariable(const std::u16string& name, const std::u16string& value) override {
    const std::string narrowName = utf16ToUtf8(name);
    // An equals sign would make it unclear where the name ends in the environment's name=value
    // entries. An empty value is allowed and sets the variable to an empty string.
    if (narrowName.empty() || narrowName.find('=') != std::string::npos) {
      return Status::failure(kErrorInvalidParameter);
    }
    if (::setenv(narrowName.c_str(), utf16ToUtf8(value).c_str(), 1) != 0) return posixError(errno);
    return Status::success();
  }

  Status currentFolder(std::u16string* folder) override {
    std::string buffer(256, '\0');
    // Only ERANGE means that the buffer is too small; it then doubles from 256 to 512, 1024 and so
    // on. Any other error, such as a current folder that has been removed, ends the loop.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return posixError(errno);
      buffer.resize(buffer.size() * 2);
    }
    *folder = utf8ToUtf16(buffer.c_str());
    return Status::success();
  }

  Status setCurrentFolder(const std::u16string& path) override {
    if (::chdir(utf16ToUtf8(path).c_str()) != 0) return posixError(errno);
    return Status::success();
  }

  // The output is set to the invalid value first, so a caller that ignores the status does not see
  // stale attributes. stat follows links, so a link reports its target.
  Status attributes(const std::u16string& path, std::uint32_t* attributes) override {
    *attributes = kInvalidAttributes;
    struct stat st;
    if (::stat(utf16ToUtf8(path).c_str(), &st) != 0) return posixError(errno);
    *attributes = posix::attributesOf(st);
    return Status::success();
  }

  // Only the read-only attribute has an effect; the others are ignored. Setting it takes write
  // permission from everyone, so 0644 becomes 0444. Clearing it gives write permission back to the
  // owner alone, so 0444 becomes 0644.
  Status setAttributes(const std::u16string& path, std::uint32_t attributes) override {
    const std::string narrow = utf16ToUtf8(path);
    struct stat st;
    if (::stat(narrow.c_str(), &st) != 0) return posixError(errno);
    // The mask drops the file type but keeps the set-id and sticky bits, so chmod writes them back
    // unchanged.
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttrReadOnly) {
      mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
      mode |= S_IWUSR;
    }
    if (::chmod(narrow.c_str(), mode) != 0) return posixError(errno);
    return Status::success();
  }

  // unlink removes the name itself: a link goes, its target stays.
  Status deleteFile(const std::u16string& path) override {
    if (::unlink(utf16ToUtf8(path).c_str()) != 0) return posixError(errno);
    return Status::success();
  }

  Status removeFolder(const std::u16string& path) override {
    // rmdir removes nothing but an empty folder, and never follows a link.
    if (::rmdir(utf16ToUtf8(path).c_str()) != 0) return posixError(errno);
    return Status::success();
  }

  Status fileStatus(const std::u16string& path, FileStatus* status) override {
    return posix::fileStatus(utf16ToUtf8(path), status);
  }

  Status renameOver(const std::u16string& from, const std::u16string& to) override {
    const std::string source = utf16ToUtf8(from);
    const std::string target = utf16ToUtf8(to);
    // The new file takes the place of the old one with its permissions, and its owner and
    // group as far as this user may give them, so a private file stays private.
    struct stat old;
    // Without an old regular file there is nothing to carry over, and the new file keeps its own
    // permissions.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      // An ordinary user usually may not give a file away, so on failure the group alone is tried,
      // with -1 leaving the owner as it is. The permissions are set after this, because chown may
      // clear the set-id bits.
      if (::chown(source.c_str(), old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int ignored =
            ::chown(source.c_str(), static_cast<uid_t>(-1), old.st_gid);
      }
      ::chmod(source.c_str(), old.st_mode & 07777);
    }
    // Comes last, so the file already has its final permissions when it appears under the target
    // name. rename replaces the target in one step but works only within one file system.
    if (std::rename(source.c_str(), target.c_str()) != 0) return posixError(errno);
    return Status::success();
  }

  Status openForReading(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return posix::openForReading(utf16ToUtf8(path), file);
  }

  Status openListedFile(const std::u16string& path, std::unique_ptr<ReadableFile>* file) override {
    return posix::openListedFile(utf16ToUtf8(path), file);
  }

  void readListedFiles(ListedRead* reads, std::size_t count) override {
    readListedFilesIn(nullptr, reads, count);
  }

  // Makes the very type that readListedFilesIn and openListedFileIn look for when the table is
  // handed back to them.
  std::unique_ptr<ListedFolders> listedFolders() override {
    return std::make_unique<posix::FolderTable>();
  }

  // A null table, or one of another type, becomes null in the dynamic_cast, and the files are then
  // opened without a folder table.
  void readListedFilesIn(ListedFolders* folders, ListedRead* reads, std::size_t count) override {
    // Kept per thread: a worker reads thousands of batches.
    thread_local std::vector<std::string> paths;
    // The vector only grows, so its strings keep their memory between batches. After a batch of
    // 32, one of 8 overwrites the first 8; the rest are stale, and count keeps them from being
    // read.
    if (paths.size() < count) paths.resize(count);
    for (std::size_t i = 0; i < count; ++i) paths[i] = utf16ToUtf8(reads[i].path);
    posix::readListedFiles(reads, paths.data(), count, dynamic_cast<posix::FolderTable*>(folders));
  }

  Status openListedFileIn(ListedFolders* folders, const std::u16string& path,
                          std::unique_ptr<ReadableFile>* file) override {
    return posix::openListedFile(utf16ToUtf8(path), file,
                                 dynamic_cast<posix::FolderTable*>(folders));
  }

  // In a ring the opened files sit in the ring's own table of direct descriptors, while reading by
  // calls takes an ordinary process descriptor for each file.
  bool batchesSpareDescriptors() override {
    return posix::batchReading() == posix::BatchReading::kRing;
  }

  Status openForComparing(const std::u16string& path,
                          std::unique_ptr<ReadableFile>* file) override {
    return posix::openForComparing(utf16ToUtf8(path), file);
  }

  Status holdFile(const std::u16string& path, std::unique_ptr<HeldFile>* held) override {
    return posix::holdFile(path, held);
  }

  Status recoverHold(const std::u16string& folder, const std::u16string& name,
                     RecoveredHold* out) override {
    return posix::recoverHold(folder, name, out);
  }

  Status onRotationalDisk(const std::u16string& path, bool* rotational) override {
    return posix::onRotationalDisk(utf16ToUtf8(path), rotational);
  }

  Status volumeIdentity(const std::u16string& path, std::uint64_t* identity) override {
    return posix::volumeIdentity(utf16ToUtf8(path), identity);
  }

  Status userCacheFolder(std::u16string* folder) override {
    std::string found;
    const Status status = posix::userCacheFolder(&found);
    // The caller's string is written only on success.
    if (status.ok()) *folder = utf8ToUtf16(found);
    return status;
  }

  Status createFolder(const std::u16string& path) override {
    return posix::createFolder(utf16ToUtf8(path));
  }

  std::uint32_t allocationGranularity() override {
    // Asked once and kept, as the page size does not change while the process runs.
    static const auto pageSize = static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE));
    return pageSize;
  }

  Status guardViewRead(const std::function<void()>& readView) override {
    return posix::guardViewRead(readView);
  }

  // No privileges on POSIX.
  Status adjustPrivilege(const std::string& /*name*/, std::uint32_t /*attributes*/) override {
    return Status::failure(kErrorCallNotImplemented);
  }

  // Opens the file that modulePath picks and closes it again. An empty name or any failed open is
  // reported as module not found, whatever the detailed status was.
  Status findModule(const std::string& name) override {
    // Found and readable is all the check proves; nothing of the module runs.
    Status status;
    const int fd =
        name.empty() ? -1 : posix::openRegular(modulePath(name), O_RDONLY, false, &status);
    if (fd < 0) return Status::failure(kErrorModNotFound);
    ::close(fd);
    return Status::success();
  }

  // RTLD_NOW resolves the module's functions at once, so a missing one fails here rather than at a
  // later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  Status loadModule(const std::string& name, std::unique_ptr<LoadedModule>* module) override {
    void* loaded =
        name.empty() ? nullptr : ::dlopen(modulePath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr) return Status::failure(kErrorModNotFound);
    *module = std::make_unique<PosixModule>(loaded);
    return Status::success();
  }

  std::u16string moduleFileName() override { return utf8ToUtf16(executablePath()); }

  std::u16string describe(const Status& failure) override {
    return utf8ToUtf16(std::strerror(errnoOf(failure)));
  }

  Status openBytes(const std::u16string& path, OpenMode mode,
                   std::unique_ptr<ByteFile>* file) override {
    return posix::openBytes(utf16ToUtf8(path), mode, file);
  }

  std::string toNarrow(const std::u16string& text) override { return utf16ToUtf8(text); }
  std::u16string fromNarrow(std::string_view bytes) override { return utf8ToUtf16(bytes); }
};

}  // namespace

// One instance serves the whole process. It is built on the first call, and the language makes
// that safe even when several threads call at once.
Platform& systemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace twinnow
