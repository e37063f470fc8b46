#ifndef TWINNOW_SEARCH_FILE_CONTENT_READER_H_
#define TWINNOW_SEARCH_FILE_CONTENT_READER_H_

#include <memory>
#include <mutex>
#include <string>

#include "files/file_system.h"
#include "search/content_reader.h"

namespace twinnow {

// Reads content through the file-system layer, with the sharing and backup semantics hashing
// opens files with, by read calls only: below 8 MiB they beat mapped views on any number of
// threads, above it on several, as views take a lock of the whole process (bench/README.md).
// A small file costs one open, one read and one close: its listed size is checked by asking
// for one byte more than it holds.
//
// With a disk gate, reads are first asked of the page cache alone; those it cannot serve, which
// must reach a disk that seeks, are made one at a time through the gate, so that any number of
// workers read what is cached at once and the disk sees one reader.
class FileContentReader : public ContentReader {
 public:
  // `diskGate`: where reads that reach the disk take turns; nullptr for none. `folders`: the
  // run's folder handles (Platform::listedFolders), files opened by their names in them; nullptr
  // for whole paths.
  explicit FileContentReader(FileSystem& fs, std::mutex* diskGate = nullptr,
                             ListedFolders* folders = nullptr)
      : fs_(fs), diskGate_(diskGate), folders_(folders) {}
  std::unique_ptr<ContentFile> open(const std::u16string& path, std::uint64_t size) override;
  // Through the platform's batch reading, which opens no descriptor of the process where the
  // system allows; a file that opened but whose read failed or came back short is read again
  // by open, which tells a shrunk file from a short read. With a disk gate, by open.
  void readWhole(const std::u16string* paths, std::size_t count, std::uint64_t size, char* buffers,
                 ReadOutcome* outcomes, bool* sure) override;

 private:
  FileSystem& fs_;
  std::mutex* diskGate_;
  ListedFolders* folders_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_FILE_CONTENT_READER_H_
