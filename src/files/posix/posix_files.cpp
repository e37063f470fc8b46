#include "files/posix/posix_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <limits>
#include <mutex>

#include "files/posix/posix_error.h"
#include "files/posix/posix_folder_table.h"
#include "files/posix/posix_status.h"

namespace twinnow::posix {

namespace {

// The kernel's usual read-ahead window.
constexpr std::uint64_t kReadAroundBytes = 128 * 1024;

// One read(2), retried when a signal cut it short.
Status readOnce(int fd, char* buffer, std::int64_t size, std::int64_t* count) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(size));
    if (n >= 0) {
      *count = n;
      return Status::success();
    }
    if (errno != EINTR) return posixError(errno);
  }
}

// What may be read and mapped: a regular file, or a folder where `allowFolder`.
bool readableType(const struct stat& st, bool allowFolder) {
  return S_ISREG(st.st_mode) || (allowFolder && S_ISDIR(st.st_mode));
}

// A descriptor shared by a file and the mappings made from it: as on Windows a mapping outlives
// the file object it was made from.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  const int fd_;
};

class PosixView final : public MappedView {
 public:
  PosixView(void* data, std::uint32_t length) : MappedView(data, length) {}
  ~PosixView() override { ::munmap(const_cast<void*>(data()), length()); }
};

class PosixMapping final : public FileMapping {
 public:
  PosixMapping(std::shared_ptr<Descriptor> file, std::uint64_t size)
      : file_(std::move(file)), size_(size) {}

  Status view(std::uint64_t offset, std::uint32_t length,
              std::unique_ptr<MappedView>* view) override {
    if (offset % static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) != 0) {
      return Status::failure(kErrorMappedAlignment);
    }
    if (offset >= size_) return Status::failure(kErrorAccessDenied);
    const std::uint64_t bytes = length == 0 ? size_ - offset : length;
    struct stat st;
    // A view past the mapping, or past a file that has shrunk since, fails rather than giving
    // pages whose reading would raise SIGBUS.
    if (offset + bytes > size_ || ::fstat(file_->fd(), &st) != 0 ||
        offset + bytes > static_cast<std::uint64_t>(st.st_size)) {
      return Status::failure(kErrorAccessDenied);
    }
    void* data = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED,
                        file_->fd(), static_cast<off_t>(offset));
    if (data == MAP_FAILED) return posixError(errno);
#ifdef MADV_SEQUENTIAL
    // A short view is read whole by the read-around of its first fault, so the hint has
    // nothing to act on there, yet it costs as much as mapping a small file.
    if (bytes > kReadAroundBytes) ::madvise(data, static_cast<std::size_t>(bytes), MADV_SEQUENTIAL);
#endif
    *view = std::make_unique<PosixView>(data, static_cast<std::uint32_t>(bytes));
    return Status::success();
  }

 private:
  std::shared_ptr<Descriptor> file_;
  std::uint64_t size_;
};

class PosixReadableFile final : public ReadableFile {
 public:
  // `typeChecked`: opened as openRegular opens; otherwise size and map check the type first.
  PosixReadableFile(int fd, bool typeChecked)
      : file_(std::make_shared<Descriptor>(fd)), typeChecked_(typeChecked) {}

  Status size(std::uint64_t* size) override {
    struct stat st;
    const Status status = statOf(&st);
    if (!status.ok()) return status;
    *size = static_cast<std::uint64_t>(st.st_size);
    return Status::success();
  }

  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    adviseFor(size);
    return readOnce(file_->fd(), buffer, size, count);
  }

  Status readAt(std::uint64_t offset, char* buffer, std::int64_t size,
                std::int64_t* count) override {
    if (size < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
      return Status::failure(kErrorInvalidParameter);
    }
    adviseFor(size);
    for (;;) {
      const ssize_t n =
          ::pread(file_->fd(), buffer, static_cast<std::size_t>(size), static_cast<off_t>(offset));
      if (n >= 0) {
        *count = n;
        return Status::success();
      }
      if (errno != EINTR) return posixError(errno);
    }
  }

  Status readAtCached(std::uint64_t offset, char* buffer, std::int64_t size,
                      std::int64_t* count) override {
#if defined(__linux__) && defined(RWF_NOWAIT)
    if (size < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
      return Status::failure(kErrorInvalidParameter);
    }
    struct iovec piece = {buffer, static_cast<std::size_t>(size)};
    for (;;) {
      const ssize_t n = ::preadv2(file_->fd(), &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
      if (n >= 0) {
        *count = n;
        return Status::success();
      }
      if (errno == EAGAIN) return Status::failure(kErrorIoPending, errno);
      // Kernels and file systems without the flag.
      if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) {
        return Status::failure(kErrorNotSupported, errno);
      }
      if (errno != EINTR) return posixError(errno);
    }
#else
    (void)offset;
    (void)buffer;
    (void)size;
    (void)count;
    return Status::failure(kErrorNotSupported);
#endif
  }

  Status map(std::uint64_t size, std::unique_ptr<FileMapping>* mapping) override {
    struct stat st;
    const Status status = statOf(&st);
    if (!status.ok()) return status;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) size = fileSize;
    // As on Windows: an empty file cannot be mapped, and a read-only mapping cannot grow it.
    if (size == 0) return Status::failure(kErrorFileInvalid);
    if (size > fileSize) return Status::failure(kErrorNotEnoughMemory);
    *mapping = std::make_unique<PosixMapping>(file_, size);
    return Status::success();
  }

  Status status(FileStatus* status) override {
    struct stat st;
    if (::fstat(file_->fd(), &st) != 0) return posixError(errno);
    fileStatusOf(st, status);
    return Status::success();
  }

 private:
  // The file's status; for a file opened without the type check, a failure as at opening when
  // it is no regular file or folder.
  Status statOf(struct stat* st) {
    if (::fstat(file_->fd(), st) != 0) return posixError(errno);
    if (!typeChecked_) {
      if (!readableType(*st, true)) return Status::failure(kErrorAccessDenied);
      typeChecked_ = true;
    }
    return Status::success();
  }

  // A file read in large amounts is read on: the hint doubles the read-ahead on a cold disk.
  // Small reads go without, as a small file is read in one.
  void adviseFor(std::int64_t size) {
#ifdef POSIX_FADV_SEQUENTIAL
    if (advised_ || size < static_cast<std::int64_t>(kReadAroundBytes)) return;
    advised_ = true;
    ::posix_fadvise(file_->fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
#else
    (void)size;
#endif
  }

  std::shared_ptr<Descriptor> file_;
  bool typeChecked_;
  bool advised_ = false;
};

class PosixByteFile final : public ByteFile {
 public:
  explicit PosixByteFile(int fd) : fd_(fd) {}
  ~PosixByteFile() override { ::close(fd_); }

  Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
    return readOnce(fd_, buffer, size, count);
  }

  Status write(const char* data, std::int64_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(size));
      if (n < 0) {
        if (errno == EINTR) continue;
        return posixError(errno);
      }
      data += n;
      size -= n;
    }
    return Status::success();
  }

  // EINVAL: the file cannot be synchronised (a pipe, some special files); nothing is lost.
  Status flush() override {
    if (::fsync(fd_) != 0 && errno != EINVAL) return posixError(errno);
    return Status::success();
  }

 private:
  const int fd_;
};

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

}  // namespace

int openRegular(const std::string& path, int flags, bool allowFolder, Status* status) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *status = posixError(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !readableType(st, allowFolder)) {
    ::close(fd);
    *status = Status::failure(kErrorAccessDenied);
    return -1;
  }
  *status = Status::success();
  return fd;
}

Status openForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) {
  Status status;
  const int fd = openRegular(path, O_RDONLY, true, &status);
  if (fd < 0) return status;
  *file = std::make_unique<PosixReadableFile>(fd, true);
  return status;
}

Status openForComparing(const std::string& path, std::unique_ptr<ReadableFile>* file) {
  Status status;
  const int fd = openRegular(path, O_RDONLY, false, &status);
  if (fd < 0) return status;
  *file = std::make_unique<PosixReadableFile>(fd, true);
  return status;
}

std::unique_ptr<ReadableFile> readableFileOf(int fd) {
  return std::make_unique<PosixReadableFile>(fd, true);
}

Status openListedFile(const std::string& path, std::unique_ptr<ReadableFile>* file,
                      FolderTable* folders) {
  // Non-blocking, so that a FIFO put in the file's place cannot hold the open or a read.
  const int fd = openListed(folders, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return posixError(errno);
  *file = std::make_unique<PosixReadableFile>(fd, false);
  return Status::success();
}

Status openBytes(const std::string& path, ByteFiles::OpenMode mode,
                 std::unique_ptr<ByteFile>* file) {
  int flags = O_RDONLY;
  if (mode == ByteFiles::OpenMode::kWrite) flags = O_WRONLY | O_CREAT;
  if (mode == ByteFiles::OpenMode::kAppend) flags = O_WRONLY | O_CREAT | O_APPEND;
  Status status;
  const int fd = openRegular(path, flags, false, &status);
  if (fd < 0) return status;
  // Text files are read and written blocking; mapping and size queries never need that, so
  // hashing leaves the descriptor alone.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Emptied only once it is known to be a regular file.
  if (mode == ByteFiles::OpenMode::kWrite && ::ftruncate(fd, 0) != 0) {
    status = posixError(errno);
    ::close(fd);
    return status;
  }
  *file = std::make_unique<PosixByteFile>(fd);
  return status;
}

Status guardViewRead(const std::function<void()>& readView) {
  installSigbusHandler();
  sigjmp_buf target;
  sigjmp_buf* const outer = tViewGuard;
  // The handler runs with SA_NODEFER and an empty mask, so the jump out of it finds the
  // signal mask as it was here and need not save it (a system call on every view).
  if (sigsetjmp(target, 0) != 0) {
    tViewGuard = outer;
    return Status::failure(kErrorFileInvalid);
  }
  tViewGuard = &target;
  readView();
  tViewGuard = outer;
  return Status::success();
}

}  // namespace twinnow::posix
