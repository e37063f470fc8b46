#ifndef TWINNOW_FILES_POSIX_POSIX_OBJECTS_H_
#define TWINNOW_FILES_POSIX_POSIX_OBJECTS_H_

#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "files/platform.h"

namespace twinnow::posix {

// Win32 error codes the backend reports, so callers see one set of codes on every platform.
inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorCallNotImplemented = 120;
inline constexpr std::uint32_t kErrorFilenameExcedRange = 206;
inline constexpr std::uint32_t kErrorModNotFound = 126;
inline constexpr std::uint32_t kErrorProcNotFound = 127;
inline constexpr std::uint32_t kErrorEnvVarNotFound = 203;
inline constexpr std::uint32_t kErrorFileInvalid = 1006;
inline constexpr std::uint32_t kErrorMappedAlignment = 1132;
inline constexpr std::uint32_t kErrorPrivilegeNotHeld = 1314;

// The Win32 code for an errno value.
std::uint32_t errorFromErrno(int error);

// The last-error code of the calling thread.
std::uint32_t& lastError();
inline void setLastError(std::uint32_t code) { lastError() = code; }
inline void setLastErrorFromErrno(int error) { lastError() = errorFromErrno(error); }

// An open descriptor, shared by a file handle and the mappings made from it: as on Windows a
// mapping outlives the handle it was made from, without duplicating the descriptor.
class Descriptor {
 public:
  // `blocking` false for a descriptor still in the non-blocking mode it was opened in.
  Descriptor(int fd, bool blocking) : fd_(fd), blocking_(blocking) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int fd() const { return fd_; }
  // The descriptor for reading or writing: a non-blocking one is switched to blocking mode
  // first. Mapping and size queries never need that, so hashing leaves it alone.
  int blockingFd();

 private:
  const int fd_;
  std::atomic<bool> blocking_;
};

// What a handle stands for.
struct Object {
  enum class Kind { kFile, kFind, kMapping, kModule };
  explicit Object(Kind k) : kind(k) {}
  ~Object();

  Kind kind;
  std::shared_ptr<Descriptor> file;  // kFile, kMapping (the file's, shared)
  DIR* dir = nullptr;                // kFind
  std::string pattern;               // kFind: the name pattern, "*" for all
  FileIdentity folderId;             // kFind
  std::uint64_t size = 0;            // kMapping: the mapped size
  void* module = nullptr;            // kModule: dlopen handle; null for a data-only load
};

// Handles are small numbers into this table, never raw descriptors or pointers, so that
// closeHandle can tell what it closes and a stale handle is refused instead of misused.
class HandleTable {
 public:
  Handle add(std::unique_ptr<Object> object);
  // The object, or nullptr when the handle is unknown or of another kind.
  Object* get(Handle handle, Object::Kind kind);
  // Destroys the object; false when the handle is unknown.
  bool remove(Handle handle);
  bool removeKind(Handle handle, Object::Kind kind);

 private:
  std::mutex mutex_;
  std::unordered_map<Handle, std::unique_ptr<Object>> objects_;
  Handle next_ = 0x100;
};

HandleTable& handles();

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_OBJECTS_H_
