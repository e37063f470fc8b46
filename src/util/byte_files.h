#ifndef TWINNOW_UTIL_BYTE_FILES_H_
#define TWINNOW_UTIL_BYTE_FILES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/status.h"

namespace twinnow {

// One open text file's bytes. Closed when the object goes. One thread at a time.
class ByteFile {
 public:
  virtual ~ByteFile() = default;
  // Reads up to `size` bytes into `buffer`; `*count` is 0 at the end of the file. On failure
  // nothing is promised about `buffer`.
  virtual Status read(char* buffer, std::int64_t size, std::int64_t* count) = 0;
  // Writes all `size` bytes; a failure may leave part of them written.
  virtual Status write(const char* data, std::int64_t size) = 0;
  // Makes what was written reach the disk (FlushFileBuffers, fsync); fails on a write error
  // that shows only now (a full disk under delayed allocation, a network volume).
  virtual Status flush() = 0;
};

// The byte-level services the text-file slot needs. The platform seam implements them, so that
// util/ never calls the operating system itself.
class ByteFiles {
 public:
  enum class OpenMode { kRead, kWrite, kAppend };

  virtual ~ByteFiles() = default;

  // Opens `path` (plain or long-path form): kRead an existing file, kWrite creates or empties
  // it, kAppend creates it when missing and writes at its end. Success sets `*file`; failure
  // leaves it empty. Any thread, several at once.
  virtual Status openBytes(const std::u16string& path, OpenMode mode,
                           std::unique_ptr<ByteFile>* file) = 0;

  // The narrow code page of text files and of the system's narrow routines: the ANSI code page
  // on Windows, UTF-8 (invalid bytes carried as U+DC80 + byte) on POSIX. Any thread.
  virtual std::string toNarrow(const std::u16string& text) = 0;
  virtual std::u16string fromNarrow(std::string_view bytes) = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_UTIL_BYTE_FILES_H_
