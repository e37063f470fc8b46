/*
 * Translates errno values to Win32 codes and keeps the table that maps handle numbers to the
 * objects it owns. An object enters through add, is lent out as a plain pointer by get, and dies
 * in remove, which ends that pointer's validity. The table is shared between threads under one
 * mutex, while the last error is separate for each thread.
 */
#include "files/posix/posix_objects.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace twinnow::posix {

std::uint32_t errorFromErrno(int error) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kErrorPathNotFound;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EEXIST:
    case ENOTEMPTY:
      return kErrorFileExists;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    default:
      return kErrorGenFailure;
  }
}

std::uint32_t& lastError() {
  thread_local std::uint32_t code = kErrorSuccess;
  return code;
}

Descriptor::~Descriptor() { ::close(fd_); }

int Descriptor::blockingFd() {
  // The exchange lets just the first call on a non-blocking descriptor change the flags; later
  // calls skip both fcntl calls.
  if (!blocking_.exchange(true)) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return fd_;
}

Object::~Object() {
  if (dir != nullptr) ::closedir(dir);
  if (module != nullptr) ::dlclose(module);
}

Handle HandleTable::add(std::unique_ptr<Object> object) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Handle handle = next_;
  // Removal doesn't give a number back: after 0x100 is closed, the next add still returns 0x104,
  // so the stale handle finds nothing.
  next_ += 4;
  objects_.emplace(handle, std::move(object));
  return handle;
}

Object* HandleTable::get(Handle handle, Object::Kind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = objects_.find(handle);
  if (it == objects_.end() || it->second->kind != kind) return nullptr;
  return it->second.get();
}

bool HandleTable::remove(Handle handle) {
  // Declared outside the locked block so that the object's destructor, which may call closedir or
  // dlclose, runs after the mutex is released.
  std::unique_ptr<Object> doomed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(handle);
    if (it == objects_.end()) return false;
    doomed = std::move(it->second);
    objects_.erase(it);
  }
  return true;
}

bool HandleTable::removeKind(Handle handle, Object::Kind kind) {
  if (get(handle, kind) == nullptr) return false;
  return remove(handle);
}

HandleTable& handles() {
  static HandleTable table;
  return table;
}

}  // namespace twinnow::posix
