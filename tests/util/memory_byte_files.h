#ifndef TWINNOW_TESTS_UTIL_MEMORY_BYTE_FILES_H_
#define TWINNOW_TESTS_UTIL_MEMORY_BYTE_FILES_H_

#include <algorithm>
#include <map>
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

  int openCount() const { return static_cast<int>(open_.size()); }

  Handle openBytes(const std::u16string& path, OpenMode mode) override {
    ++opens;
    if (failOpen) return kInvalidHandle;
    if (mode == OpenMode::kRead && !files.count(path)) return kInvalidHandle;
    if (mode == OpenMode::kWrite) files[path].clear();
    if (mode == OpenMode::kAppend) files[path];
    const Handle handle = nextHandle_++;
    open_[handle] = {path, mode, 0};
    return handle;
  }

  std::int64_t readBytes(Handle file, char* buffer, std::int64_t size) override {
    ++reads;
    auto it = open_.find(file);
    if (failRead || it == open_.end() || it->second.mode != OpenMode::kRead) return -1;
    const std::string& data = files[it->second.path];
    const std::int64_t left = static_cast<std::int64_t>(data.size()) - it->second.pos;
    const std::int64_t count = std::min({size, readCap, left});
    std::copy_n(data.data() + it->second.pos, count, buffer);
    it->second.pos += count;
    return count;
  }

  bool writeBytes(Handle file, const char* data, std::int64_t size) override {
    auto it = open_.find(file);
    if (failWrite || it == open_.end() || it->second.mode == OpenMode::kRead) return false;
    files[it->second.path].append(data, static_cast<std::size_t>(size));
    return true;
  }

  bool flushBytes(Handle file) override { return open_.count(file) != 0; }
  void closeBytes(Handle file) override { open_.erase(file); }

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
  struct OpenFile {
    std::u16string path;
    OpenMode mode;
    std::int64_t pos;
  };
  std::map<Handle, OpenFile> open_;
  Handle nextHandle_ = 3;
};

}  // namespace twinnow

#endif  // TWINNOW_TESTS_UTIL_MEMORY_BYTE_FILES_H_
