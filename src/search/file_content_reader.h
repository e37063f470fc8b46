#ifndef TWINNOW_SEARCH_FILE_CONTENT_READER_H_
#define TWINNOW_SEARCH_FILE_CONTENT_READER_H_

#include <memory>
#include <string>

#include "files/file_system.h"
#include "search/content_reader.h"

namespace twinnow {

// Reads content through the file-system layer, with the sharing and backup semantics hashing
// opens files with, by read calls only: below 8 MiB they beat mapped views on any number of
// threads, above it on several, as views take a lock of the whole process (bench/README.md).
// A small file costs one open, one read and one close: its listed size is checked by asking
// for one byte more than it holds.
class FileContentReader : public ContentReader {
 public:
  explicit FileContentReader(FileSystem& fs) : fs_(fs) {}
  std::unique_ptr<ContentFile> open(const std::u16string& path, std::uint64_t size) override;

 private:
  FileSystem& fs_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_FILE_CONTENT_READER_H_
