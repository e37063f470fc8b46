#ifndef TWINNOW_SEARCH_CONTENT_READER_H_
#define TWINNOW_SEARCH_CONTENT_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace twinnow {

// One file opened for reading its content. Used by one thread at a time; closed when it goes.
class ContentFile {
 public:
  virtual ~ContentFile() = default;
  // The size when the file was opened.
  virtual std::uint64_t size() const = 0;
  // Reads exactly `length` bytes from `offset` into `buffer`; false when not all of them could
  // be read (a fault, or a file that shrank).
  virtual bool read(std::uint64_t offset, char* buffer, std::size_t length) = 0;
};

// Opens files for the content comparison, so that it never calls the operating system itself.
// `open` may be called from several threads at once.
class ContentReader {
 public:
  virtual ~ContentReader() = default;
  // The file at `path` (as recorded), or nullptr when it cannot be opened.
  virtual std::unique_ptr<ContentFile> open(const std::u16string& path) = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_CONTENT_READER_H_
