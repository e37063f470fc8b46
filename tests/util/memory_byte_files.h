#ifndef TWINNOW_TESTS_UTIL_MEMORY_BYTE_FILES_H_
#define TWINNOW_TESTS_UTIL_MEMORY_BYTE_FILES_H_

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "util/byte_files.h"

namespace twinnow {

// Files held in memory, with switches that make opens, reads or writes fail and a cap on how
// many bytes one read hands back (to put chunk boundaries where a test wants them). The
// narrow code page is Latin-1, so that a test can tell converted text from raw bytes.
class MemoryByteFiles : public ByteFiles {
 public:
  std::map<std::u16string, std::string> files;
  bool failOpen = false;
  bool failRead = false;
  bool failWrite = false;
  std::int64_t readCap = 1 << 30;
  int opens = 0;
  int reads = 0;

  int openCount() const { return open_; }

  Status openBytes(const std::u16string& path, OpenMode mode,
                   std::unique_ptr<ByteFile>* file) override {
    ++opens;
    if (failOpen) return Status::failure(5);
    if (mode == OpenMode::kRead && !files.count(path)) return Status::failure(2);
    if (mode == OpenMode::kWrite) files[path].clear();
    if (mode == OpenMode::kAppend) files[path];
    *file = std::make_unique<File>(*this, path, mode);
    return Status::success();
  }

  std::string toNarrow(const std::u16string& text) override {
    std::string out;
    for (char16_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
  }

  std::u16string fromNarrow(std::string_view bytes) override {
    std::u16string out;
    for (unsigned char b : bytes) out += static_cast<char16_t>(b);
    return out;
  }

 private:
  class File final : public ByteFile {
   public:
    File(MemoryByteFiles& owner, std::u16string path, OpenMode mode)
        : owner_(owner), path_(std::move(path)), mode_(mode) {
      ++owner_.open_;
    }
    ~File() override { --owner_.open_; }

    Status read(char* buffer, std::int64_t size, std::int64_t* count) override {
      ++owner_.reads;
      if (owner_.failRead || mode_ != OpenMode::kRead) return Status::failure(30);
      const std::string& data = owner_.files[path_];
      const std::int64_t left = static_cast<std::int64_t>(data.size()) - pos_;
      *count = std::min({size, owner_.readCap, left});
      std::copy_n(data.data() + pos_, *count, buffer);
      pos_ += *count;
      return Status::success();
    }

    Status write(const char* data, std::int64_t size) override {
      if (owner_.failWrite || mode_ == OpenMode::kRead) return Status::failure(29);
      owner_.files[path_].append(data, static_cast<std::size_t>(size));
      return Status::success();
    }

    Status flush() override { return Status::success(); }

   private:
    MemoryByteFiles& owner_;
    std::u16string path_;
    OpenMode mode_;
    std::int64_t pos_ = 0;
  };

  int open_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_TESTS_UTIL_MEMORY_BYTE_FILES_H_
