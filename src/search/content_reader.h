#ifndef TWINNOW_SEARCH_CONTENT_READER_H_
#define TWINNOW_SEARCH_CONTENT_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/platform.h"

namespace twinnow {

enum class ReadOutcome {
  kRead,
  // A fault: the file cannot be read there.
  kFailed,
  // The file no longer has the size it was listed with: it grew or shrank since.
  kResized,
};

// One file opened for reading its content, listed with a known size. Used by one thread at a
// time; closed when it goes.
class ContentFile {
 public:
  virtual ~ContentFile() = default;
  // Reads exactly `length` bytes from `offset` into `buffer`, which holds one byte more: a read
  // that ends at the listed end asks for that byte too, to see that the file has not grown.
  // Whether the size still holds shows there or at the first read elsewhere; a file found
  // shorter shows wherever a read meets its end.
  virtual ReadOutcome read(std::uint64_t offset, char* buffer, std::size_t length) = 0;
  // What the open file is now, whatever its path names meanwhile; false where that cannot be
  // told. Asked after reading, so that what was read is remembered only of a file that did not
  // change meanwhile.
  virtual bool status(FileStatus* /*status*/) { return false; }
};

// Opens files for the content comparison, so that it never calls the operating system itself.
// `open` may be called from several threads at once.
class ContentReader {
 public:
  virtual ~ContentReader() = default;
  // The file at `path` (as recorded), listed with `size` bytes; nullptr when it cannot be
  // opened.
  virtual std::unique_ptr<ContentFile> open(const std::u16string& path, std::uint64_t size) = 0;

  // Reads the whole of each of `count` files listed with `size` bytes, file i (path `paths[i]`)
  // into `buffers + i * (size + 1)`, and says per file what the read came to, as a read of
  // the whole file through `open` would. For many small files at once: a reader may take them
  // in fewer calls than one open, read and close each, which this default makes.
  // `sure`, where not null, gets per file whether what was read is for certain the listed file
  // or one whose taking its place changed the listed file's status (ListedRead::inListedFolder),
  // so that its digest may be remembered without asking the file once read; this default,
  // opening by path, is never sure.
  virtual void readWhole(const std::u16string* paths, std::size_t count, std::uint64_t size,
                         char* buffers, ReadOutcome* outcomes, bool* sure);
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_CONTENT_READER_H_
