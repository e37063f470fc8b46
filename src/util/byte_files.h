#ifndef TWINNOW_UTIL_BYTE_FILES_H_
#define TWINNOW_UTIL_BYTE_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace twinnow {

// A platform handle: file, find, mapping, token or module. -1 is the invalid handle.
using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;

// The few byte-level services the text-file slot needs. The platform seam implements them, so
// that util/ never calls the operating system itself.
class ByteFiles {
 public:
  enum class OpenMode { kRead, kWrite, kAppend };

  virtual ~ByteFiles() = default;

  // Opens `path` (plain or long-path form). kWrite creates or replaces, kAppend creates when
  // missing. Returns kInvalidHandle on failure.
  virtual Handle openBytes(const std::u16string& path, OpenMode mode) = 0;
  // Reads up to `size` bytes; returns the count, 0 at the end, -1 on error.
  virtual std::int64_t readBytes(Handle file, char* buffer, std::int64_t size) = 0;
  // Writes all bytes; false on any error.
  virtual bool writeBytes(Handle file, const char* data, std::int64_t size) = 0;
  // Makes what was written reach the disk (FlushFileBuffers, fsync); false on a write error
  // that shows only now (a full disk under delayed allocation, a network volume).
  virtual bool flushBytes(Handle file) = 0;
  virtual void closeBytes(Handle file) = 0;

  // The narrow code page of text files and narrow routines: the ANSI code page on Windows,
  // UTF-8 (invalid bytes carried as U+DC80 + byte) on POSIX.
  virtual std::string toNarrow(const std::u16string& text) = 0;
  virtual std::u16string fromNarrow(std::string_view bytes) = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_UTIL_BYTE_FILES_H_
