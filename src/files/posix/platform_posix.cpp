// The POSIX backend of the platform seam (Linux, macOS). It keeps the Win32 shape of the seam:
// narrow routines take UTF-8 bytes (invalid bytes carried as U+DC80 + byte by the callers'
// conversion), wide routines convert and forward to them, and errors are Win32 codes.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "files/platform.h"
#include "files/posix/posix_env.h"
#include "files/posix/posix_find.h"
#include "files/posix/posix_objects.h"
#include "files/posix/posix_status.h"
#include "util/utf8.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace twinnow {
namespace {

using posix::handles;
using posix::Object;
using posix::setLastError;
using posix::setLastErrorFromErrno;

constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kGenericWrite = 0x40000000u;
constexpr std::uint32_t kCreateNew = 1;
constexpr std::uint32_t kCreateAlways = 2;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kOpenAlways = 4;
constexpr std::uint32_t kTruncateExisting = 5;
constexpr std::uint32_t kFlagBackupSemantics = 0x02000000u;
constexpr std::uint32_t kFlagSequentialScan = 0x08000000u;
constexpr std::uint32_t kLoadAsDataFile = 2;
// The kernel's usual read-ahead window.
constexpr std::uint64_t kReadAroundBytes = 128 * 1024;

// The jump target of the view guard running on this thread, if any.
thread_local sigjmp_buf* tViewGuard = nullptr;

void onSigbus(int signal) {
  if (tViewGuard != nullptr) siglongjmp(*tViewGuard, 1);
  // Not a guarded view: die as the signal would have made us.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void installSigbusHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = onSigbus;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    ::sigaction(SIGBUS, &action, nullptr);
  });
}

// Opens without blocking on FIFOs or devices and keeps the descriptor only for regular files
// (and folders when `allowFolder`), so nothing but real files is ever read, truncated or mapped.
// The descriptor stays non-blocking; Descriptor::blockingFd clears that before any read or write.
int openRegular(const std::string& path, int flags, bool allowFolder) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    setLastErrorFromErrno(errno);
    return -1;
  }
  struct stat st;
  const bool ok =
      ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || (allowFolder && S_ISDIR(st.st_mode)));
  if (!ok) {
    ::close(fd);
    setLastError(posix::kErrorAccessDenied);
    return -1;
  }
  return fd;
}

Handle addFile(int fd) {
  auto object = std::make_unique<Object>(Object::Kind::kFile);
  object->file = std::make_shared<posix::Descriptor>(fd, false);
  setLastError(posix::kErrorSuccess);
  return handles().add(std::move(object));
}

// ExpandEnvironmentStrings' answer for `text`: the size it needs including the NUL, with as much
// of it in `buffer` as `size` units hold beside the NUL.
template <typename Text>
std::uint32_t fitExpansion(const Text& text, Text& buffer, std::uint32_t size) {
  const auto needed = static_cast<std::uint32_t>(text.size() + 1);
  buffer = needed <= size ? text : text.substr(0, size == 0 ? 0 : size - 1);
  return needed;
}

// GetCurrentDirectory's answer for `text`: its length when it fits in `size` units with the NUL
// (the text then in `buffer`), else the size it needs including the NUL.
template <typename Text>
std::uint32_t fitCurrentFolder(const Text& text, Text& buffer, std::uint32_t size) {
  const auto length = static_cast<std::uint32_t>(text.size());
  if (length + 1 > size) return length + 1;
  buffer = text;
  return length;
}

// Expands %NAME% references; sets the last error either way.
bool expandReferences(const std::string& source, std::string& result) {
  if (!posix::expandPercentReferences(source, result)) {
    setLastError(posix::kErrorInvalidParameter);
    return false;
  }
  setLastError(posix::kErrorSuccess);
  return true;
}

std::string executablePath() {
#ifdef __APPLE__
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  return path;
#else
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
#endif
}

class PosixPlatform final : public Platform {
 public:
  bool isPosix() const override { return true; }
  std::uint32_t versionPlatformId() override { return 0; }

  // --- Enumeration ---------------------------------------------------------------------------
  Handle findFirstFileW(const std::u16string& search, FindData& data) override {
    const Handle find = posix::findFirst(toNarrow(search), data);
    if (find != kInvalidHandle) data.cFileName = fromNarrow(data.cFileNameA);
    return find;
  }
  bool findNextFileW(Handle find, FindData& data) override {
    if (!posix::findNext(find, data)) return false;
    data.cFileName = fromNarrow(data.cFileNameA);
    return true;
  }
  Handle findFirstFileA(const std::string& search, FindData& data) override {
    return posix::findFirst(search, data);
  }
  bool findNextFileA(Handle find, FindData& data) override { return posix::findNext(find, data); }
  bool findClose(Handle find) override { return posix::findClose(find); }

  std::string finalPathNameA(const std::string& path) override { return posix::realPath(path); }
  std::u16string finalPathNameW(const std::u16string& path) override {
    return fromNarrow(posix::realPath(toNarrow(path)));
  }

  // --- Environment ---------------------------------------------------------------------------
  std::uint32_t expandEnvironmentStringsA(const std::string& source, std::string& buffer,
                                          std::uint32_t size) override {
    std::string result;
    if (!expandReferences(source, result)) return 0;
    return fitExpansion(result, buffer, size);
  }
  std::uint32_t expandEnvironmentStringsW(const std::u16string& source, std::u16string& buffer,
                                          std::uint32_t size) override {
    std::string result;
    if (!expandReferences(toNarrow(source), result)) return 0;
    return fitExpansion(fromNarrow(result), buffer, size);
  }
  bool setEnvironmentVariableA(const std::string& name, const std::string& value) override {
    if (name.empty() || name.find('=') != std::string::npos) {
      setLastError(posix::kErrorInvalidParameter);
      return false;
    }
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
      setLastErrorFromErrno(errno);
      return false;
    }
    return true;
  }
  bool setEnvironmentVariableW(const std::u16string& name, const std::u16string& value) override {
    return setEnvironmentVariableA(toNarrow(name), toNarrow(value));
  }

  // --- Current folder ------------------------------------------------------------------------
  std::uint32_t getCurrentDirectoryA(std::uint32_t size, std::string& buffer) override {
    std::string cwd;
    if (!currentFolder(cwd)) return 0;
    return fitCurrentFolder(cwd, buffer, size);
  }
  std::uint32_t getCurrentDirectoryW(std::uint32_t size, std::u16string& buffer) override {
    std::string cwd;
    if (!currentFolder(cwd)) return 0;
    return fitCurrentFolder(fromNarrow(cwd), buffer, size);
  }
  bool setCurrentDirectoryA(const std::string& path) override {
    if (::chdir(path.c_str()) != 0) {
      setLastErrorFromErrno(errno);
      return false;
    }
    return true;
  }
  bool setCurrentDirectoryW(const std::u16string& path) override {
    return setCurrentDirectoryA(toNarrow(path));
  }

  // --- Attributes, delete, open --------------------------------------------------------------
  std::uint32_t getFileAttributesA(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      setLastErrorFromErrno(errno);
      return kInvalidAttributes;
    }
    setLastError(posix::kErrorSuccess);
    return posix::attributesOf(st);
  }
  std::uint32_t getFileAttributesW(const std::u16string& path) override {
    return getFileAttributesA(toNarrow(path));
  }
  bool setFileAttributesA(const std::string& path, std::uint32_t attributes) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      setLastErrorFromErrno(errno);
      return false;
    }
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttrReadOnly) {
      mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
      mode |= S_IWUSR;
    }
    if (::chmod(path.c_str(), mode) != 0) {
      setLastErrorFromErrno(errno);
      return false;
    }
    setLastError(posix::kErrorSuccess);
    return true;
  }
  bool setFileAttributesW(const std::u16string& path, std::uint32_t attributes) override {
    return setFileAttributesA(toNarrow(path), attributes);
  }
  bool deleteFileA(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) {
      setLastErrorFromErrno(errno);
      return false;
    }
    setLastError(posix::kErrorSuccess);
    return true;
  }
  bool deleteFileW(const std::u16string& path) override { return deleteFileA(toNarrow(path)); }

  Handle createFileA(const std::string& path, std::uint32_t access, std::uint32_t /*shareMode*/,
                     std::uint32_t disposition, std::uint32_t flags) override {
    const bool read = access & kGenericRead;
    const bool write = access & kGenericWrite;
    int openFlags = read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    bool truncate = false;
    switch (disposition) {
      case kCreateNew:
        openFlags |= O_CREAT | O_EXCL;
        break;
      case kCreateAlways:
        openFlags |= O_CREAT;
        truncate = true;
        break;
      case kOpenExisting:
        break;
      case kOpenAlways:
        openFlags |= O_CREAT;
        break;
      case kTruncateExisting:
        truncate = true;
        break;
      default:
        setLastError(posix::kErrorInvalidParameter);
        return kInvalidHandle;
    }
    const int fd = openRegular(path, openFlags, (flags & kFlagBackupSemantics) && !write);
    if (fd < 0) return kInvalidHandle;
    if (truncate && ::ftruncate(fd, 0) != 0) {
      setLastErrorFromErrno(errno);
      ::close(fd);
      return kInvalidHandle;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    if (flags & kFlagSequentialScan) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return addFile(fd);
  }
  Handle createFileW(const std::u16string& path, std::uint32_t access, std::uint32_t shareMode,
                     std::uint32_t disposition, std::uint32_t flags) override {
    return createFileA(toNarrow(path), access, shareMode, disposition, flags);
  }

  std::uint32_t getFileSize(Handle file, std::uint32_t* sizeHigh) override {
    Object* object = handles().get(file, Object::Kind::kFile);
    struct stat st;
    if (object == nullptr || ::fstat(object->file->fd(), &st) != 0) {
      setLastError(object == nullptr ? posix::kErrorInvalidHandle : posix::errorFromErrno(errno));
      return 0xFFFFFFFFu;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (sizeHigh != nullptr) *sizeHigh = static_cast<std::uint32_t>(size >> 32);
    setLastError(posix::kErrorSuccess);
    return static_cast<std::uint32_t>(size);
  }

  bool closeHandle(Handle handle) override {
    if (!handles().remove(handle)) {
      setLastError(posix::kErrorInvalidHandle);
      return false;
    }
    return true;
  }

  // --- Mapping -------------------------------------------------------------------------------
  Handle createFileMappingA(Handle file, std::uint32_t /*protect*/, std::uint32_t sizeHigh,
                            std::uint32_t sizeLow) override {
    Object* object = handles().get(file, Object::Kind::kFile);
    struct stat st;
    if (object == nullptr || ::fstat(object->file->fd(), &st) != 0) {
      setLastError(posix::kErrorInvalidHandle);
      return 0;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
    if (size == 0) size = fileSize;
    // As on Windows: an empty file cannot be mapped, and a read-only mapping cannot grow it.
    if (size == 0) {
      setLastError(posix::kErrorFileInvalid);
      return 0;
    }
    if (size > fileSize) {
      setLastError(posix::kErrorNotEnoughMemory);
      return 0;
    }
    auto mapping = std::make_unique<Object>(Object::Kind::kMapping);
    mapping->file = object->file;
    mapping->size = size;
    setLastError(posix::kErrorSuccess);
    return handles().add(std::move(mapping));
  }

  const void* mapViewOfFile(Handle mapping, std::uint32_t /*access*/, std::uint32_t offsetHigh,
                            std::uint32_t offsetLow, std::uint32_t length) override {
    Object* object = handles().get(mapping, Object::Kind::kMapping);
    if (object == nullptr) {
      setLastError(posix::kErrorInvalidHandle);
      return nullptr;
    }
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % allocationGranularity() != 0) {
      setLastError(posix::kErrorMappedAlignment);
      return nullptr;
    }
    if (offset >= object->size) {
      setLastError(posix::kErrorAccessDenied);
      return nullptr;
    }
    const std::uint64_t bytes = length == 0 ? object->size - offset : length;
    struct stat st;
    // A view past the mapping, or past a file that has shrunk since, fails rather than giving
    // pages whose reading would raise SIGBUS.
    if (offset + bytes > object->size || ::fstat(object->file->fd(), &st) != 0 ||
        offset + bytes > static_cast<std::uint64_t>(st.st_size)) {
      setLastError(posix::kErrorAccessDenied);
      return nullptr;
    }
    void* view = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED,
                        object->file->fd(), static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
      setLastErrorFromErrno(errno);
      return nullptr;
    }
#ifdef MADV_SEQUENTIAL
    // A short view is read whole by the read-around of its first fault, so the hint has
    // nothing to act on there, yet it costs as much as mapping a small file.
    if (bytes > kReadAroundBytes) ::madvise(view, static_cast<std::size_t>(bytes), MADV_SEQUENTIAL);
#endif
    std::lock_guard<std::mutex> lock(viewsMutex_);
    views_[view] = static_cast<std::size_t>(bytes);
    setLastError(posix::kErrorSuccess);
    return view;
  }

  bool unmapViewOfFile(const void* view) override {
    std::size_t bytes = 0;
    {
      std::lock_guard<std::mutex> lock(viewsMutex_);
      auto it = views_.find(view);
      if (it == views_.end()) {
        setLastError(posix::kErrorInvalidParameter);
        return false;
      }
      bytes = it->second;
      views_.erase(it);
    }
    return ::munmap(const_cast<void*>(view), bytes) == 0;
  }

  std::uint32_t allocationGranularity() override {
    static const auto pageSize = static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE));
    return pageSize;
  }

  bool guardViewAccess(const std::function<void()>& readView) override {
    installSigbusHandler();
    sigjmp_buf target;
    sigjmp_buf* const outer = tViewGuard;
    // The handler runs with SA_NODEFER and an empty mask, so the jump out of it finds the
    // signal mask as it was here and need not save it (a system call on every view).
    if (sigsetjmp(target, 0) != 0) {
      tViewGuard = outer;
      setLastError(posix::kErrorFileInvalid);
      return false;
    }
    tViewGuard = &target;
    readView();
    tViewGuard = outer;
    return true;
  }

  // --- Privileges: none on POSIX ---------------------------------------------------------------
  bool openProcessToken(std::uint32_t /*access*/, Handle& token) override {
    token = kInvalidHandle;
    setLastError(posix::kErrorCallNotImplemented);
    return false;
  }
  bool lookupPrivilegeValueA(const std::string& /*name*/, std::uint64_t& luid) override {
    luid = 0;
    setLastError(posix::kErrorCallNotImplemented);
    return false;
  }
  bool adjustTokenPrivileges(Handle /*token*/, std::uint64_t /*luid*/,
                             std::uint32_t /*attributes*/) override {
    setLastError(posix::kErrorPrivilegeNotHeld);
    return false;
  }

  // --- Modules -------------------------------------------------------------------------------
  Handle loadLibraryExA(const std::string& name, std::uint32_t flags) override {
    if (name.empty()) {
      setLastError(posix::kErrorInvalidParameter);
      return 0;
    }
    std::string path = name;
    if (name.find('/') == std::string::npos) {
      const std::string exe = executablePath();
      const std::string beside = exe.substr(0, exe.rfind('/') + 1) + name;
      if (::access(beside.c_str(), R_OK) == 0) path = beside;
    }
    auto module = std::make_unique<Object>(Object::Kind::kModule);
    if (flags & kLoadAsDataFile) {
      // Found and readable is all a data-only load proves; nothing of the module runs.
      const int fd = openRegular(path, O_RDONLY, false);
      if (fd < 0) {
        setLastError(posix::kErrorModNotFound);
        return 0;
      }
      ::close(fd);
    } else {
      module->module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module->module == nullptr) {
        setLastError(posix::kErrorModNotFound);
        return 0;
      }
    }
    setLastError(posix::kErrorSuccess);
    return handles().add(std::move(module));
  }

  void* getProcAddress(Handle module, const char* name) override {
    Object* object = handles().get(module, Object::Kind::kModule);
    if (object == nullptr || object->module == nullptr) {
      setLastError(posix::kErrorProcNotFound);
      return nullptr;
    }
    void* symbol = ::dlsym(object->module, name);
    setLastError(symbol == nullptr ? posix::kErrorProcNotFound : posix::kErrorSuccess);
    return symbol;
  }

  bool freeLibrary(Handle module) override {
    if (!handles().removeKind(module, Object::Kind::kModule)) {
      setLastError(posix::kErrorInvalidHandle);
      return false;
    }
    return true;
  }

  std::u16string moduleFileName() override { return fromNarrow(executablePath()); }

  // --- Wipe checks and replacing written files ----------------------------------------------
  bool getFileStatusA(const std::string& path, FileStatus& status) override {
    return posix::fileStatus(path, status);
  }
  bool getFileStatusW(const std::u16string& path, FileStatus& status) override {
    return posix::fileStatus(toNarrow(path), status);
  }
  bool moveFileExA(const std::string& from, const std::string& to, std::uint32_t flags) override {
    return posix::moveFile(from, to, flags);
  }
  bool moveFileExW(const std::u16string& from, const std::u16string& to,
                   std::uint32_t flags) override {
    return posix::moveFile(toNarrow(from), toNarrow(to), flags);
  }
  bool flushBytes(Handle file) override {
    Object* object = handles().get(file, Object::Kind::kFile);
    if (object == nullptr) return false;
    return posix::flushFile(object->file->fd());
  }

  std::uint32_t getLastError() override { return posix::lastError(); }

  // --- Text files ----------------------------------------------------------------------------
  Handle openBytes(const std::u16string& path, OpenMode mode) override {
    const std::string narrow = toNarrow(path);
    switch (mode) {
      case OpenMode::kRead:
        return createFileA(narrow, kGenericRead, 0, kOpenExisting, 0);
      case OpenMode::kWrite:
        return createFileA(narrow, kGenericWrite, 0, kCreateAlways, 0);
      case OpenMode::kAppend:
        break;
    }
    // Appending has no disposition of its own.
    const int fd = openRegular(narrow, O_WRONLY | O_CREAT | O_APPEND, false);
    return fd < 0 ? kInvalidHandle : addFile(fd);
  }

  std::int64_t readBytes(Handle file, char* buffer, std::int64_t size) override {
    Object* object = handles().get(file, Object::Kind::kFile);
    if (object == nullptr) return -1;
    for (;;) {
      const ssize_t n = ::read(object->file->blockingFd(), buffer, static_cast<std::size_t>(size));
      if (n >= 0) return n;
      if (errno != EINTR) {
        setLastErrorFromErrno(errno);
        return -1;
      }
    }
  }

  bool writeBytes(Handle file, const char* data, std::int64_t size) override {
    Object* object = handles().get(file, Object::Kind::kFile);
    if (object == nullptr) return false;
    while (size > 0) {
      const ssize_t n = ::write(object->file->blockingFd(), data, static_cast<std::size_t>(size));
      if (n < 0) {
        if (errno == EINTR) continue;
        setLastErrorFromErrno(errno);
        return false;
      }
      data += n;
      size -= n;
    }
    return true;
  }

  void closeBytes(Handle file) override { handles().removeKind(file, Object::Kind::kFile); }

  std::string toNarrow(const std::u16string& text) override { return utf16ToUtf8(text); }
  std::u16string fromNarrow(std::string_view bytes) override { return utf8ToUtf16(bytes); }

 private:
  static bool currentFolder(std::string& cwd) {
    std::string buffer(256, '\0');
    for (;;) {
      if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
        cwd.assign(buffer.c_str());
        setLastError(posix::kErrorSuccess);
        return true;
      }
      if (errno != ERANGE) {
        setLastErrorFromErrno(errno);
        return false;
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  std::mutex viewsMutex_;
  std::map<const void*, std::size_t> views_;
};

}  // namespace

Platform& systemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace twinnow
