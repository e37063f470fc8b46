#ifndef TWINNOW_SEARCH_FILE_CONTENT_READER_H_
#define TWINNOW_SEARCH_FILE_CONTENT_READER_H_

#include <memory>
#include <string>

#include "files/file_system.h"
#include "search/content_reader.h"

namespace twinnow {

// Reads content through the file-system layer, with the sharing and backup semantics hashing
// opens files with: read calls while the reads follow each other from the start of the file
// (one open, one read and one close for a small file), mapped views elsewhere.
class FileContentReader : public ContentReader {
 public:
  explicit FileContentReader(FileSystem& fs);
  std::unique_ptr<ContentFile> open(const std::u16string& path) override;

 private:
  FileSystem& fs_;
  std::uint32_t granularity_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_FILE_CONTENT_READER_H_
