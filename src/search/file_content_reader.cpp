#include "search/file_content_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace twinnow {

namespace {

constexpr std::uint64_t kLost = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kWindow = 8 * 1024 * 1024;

class OpenedFile : public ContentFile {
 public:
  OpenedFile(Platform& platform, std::unique_ptr<ReadableFile> file, std::uint64_t size,
             std::uint32_t granularity)
      : platform_(platform), file_(std::move(file)), size_(size), granularity_(granularity) {}

  std::uint64_t size() const override { return size_; }

  bool read(std::uint64_t offset, char* buffer, std::size_t length) override {
    if (offset > size_ || length > size_ - offset) return false;
    return offset == position_ ? readOn(buffer, length) : readView(offset, buffer, length);
  }

 private:
  // Read calls from where the last one ended; they may come back short before the end.
  bool readOn(char* buffer, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
      std::int64_t count = 0;
      if (!file_->read(buffer + done, static_cast<std::int64_t>(length - done), &count).ok() ||
          count <= 0) {
        position_ = kLost;
        return false;
      }
      done += static_cast<std::size_t>(count);
    }
    position_ += length;
    return true;
  }

  // Copies from a view. One view serves the reads that follow it up to kWindow bytes on:
  // mapping and unmapping take a lock of the whole process, so every view costs all threads.
  bool readView(std::uint64_t offset, char* buffer, std::size_t length) {
    if (view_ == nullptr || offset < viewStart_ || offset + length > viewStart_ + view_->length()) {
      view_.reset();
      if (mapping_ == nullptr && !file_->map(size_, &mapping_).ok()) return false;
      const std::uint64_t start = granularity_ == 0 ? offset : offset - offset % granularity_;
      const std::uint64_t viewLength =
          std::min(size_ - start, std::max(kWindow, offset - start + length));
      if (viewLength > std::numeric_limits<std::uint32_t>::max()) return false;
      if (!mapping_->view(start, static_cast<std::uint32_t>(viewLength), &view_).ok()) {
        return false;
      }
      viewStart_ = start;
    }
    const auto* bytes = static_cast<const char*>(view_->data()) + (offset - viewStart_);
    return platform_.guardViewRead([&] { std::memcpy(buffer, bytes, length); }).ok();
  }

  Platform& platform_;
  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<FileMapping> mapping_;
  std::unique_ptr<MappedView> view_;
  std::uint64_t viewStart_ = 0;
  std::uint64_t size_;
  std::uint32_t granularity_;
  // Where the next read call reads from.
  std::uint64_t position_ = 0;
};

}  // namespace

FileContentReader::FileContentReader(FileSystem& fs)
    : fs_(fs), granularity_(fs.platform().allocationGranularity()) {}

std::unique_ptr<ContentFile> FileContentReader::open(const std::u16string& path) {
  std::unique_ptr<ReadableFile> file = fs_.createFile(path);
  if (file == nullptr) return nullptr;
  std::uint64_t size = 0;
  if (!file->size(&size).ok()) return nullptr;
  return std::make_unique<OpenedFile>(fs_.platform(), std::move(file), size, granularity_);
}

}  // namespace twinnow
