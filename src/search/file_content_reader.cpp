#include "search/file_content_reader.h"

#include <limits>
#include <vector>

namespace twinnow {

namespace {

constexpr std::uint64_t kLost = std::numeric_limits<std::uint64_t>::max();

class OpenedFile : public ContentFile {
 public:
  OpenedFile(std::unique_ptr<ReadableFile> file, std::uint64_t size, std::mutex* diskGate)
      : file_(std::move(file)), size_(size), diskGate_(diskGate) {}

  ReadOutcome read(std::uint64_t offset, char* buffer, std::size_t length) override {
    if (offset > size_ || length > size_ - offset) return ReadOutcome::kFailed;
    const bool onward = offset == position_;
    const bool toEnd = offset + length == size_;
    // Unless this read goes on to the end, where one byte more tells, the size is asked for
    // first: a resized file is told at its first read, whatever it reads.
    if (!sizeChecked_ && !(onward && toEnd)) {
      std::uint64_t now = 0;
      if (!file_->size(&now).ok()) return ReadOutcome::kFailed;
      if (now != size_) return ReadOutcome::kResized;
      sizeChecked_ = true;
    }
    const bool askPastEnd = !sizeChecked_;
    const std::size_t wanted = length + (askPastEnd ? 1 : 0);
    std::size_t done = 0;
    while (done < wanted) {
      std::int64_t count = 0;
      const auto want = static_cast<std::int64_t>(wanted - done);
      const Status status = diskGate_ != nullptr
                                ? gatedRead(offset + done, buffer + done, want, &count)
                            : onward ? file_->read(buffer + done, want, &count)
                                     : file_->readAt(offset + done, buffer + done, want, &count);
      if (!status.ok()) {
        position_ = kLost;
        return ReadOutcome::kFailed;
      }
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
      // Short exactly at the listed end: that is the end, without a read to confirm it.
      if (askPastEnd && done == length) break;
    }
    // Where read calls go on; a read at an offset leaves that unknown.
    position_ = onward && diskGate_ == nullptr ? offset + done : kLost;
    if (done > length) return ReadOutcome::kResized;
    if (done < length) {
      // Shorter than listed: resized, unless its size was seen to hold (it shrank while it was
      // read).
      return askPastEnd ? ReadOutcome::kResized : ReadOutcome::kFailed;
    }
    if (askPastEnd) sizeChecked_ = true;
    return ReadOutcome::kRead;
  }

  bool status(FileStatus* status) override { return file_->status(status).ok(); }

 private:
  // What the page cache holds at once; the rest through the gate, one reader at a time.
  Status gatedRead(std::uint64_t offset, char* buffer, std::int64_t size, std::int64_t* count) {
    if (cacheTells_) {
      const Status cached = file_->readAtCached(offset, buffer, size, count);
      if (cached.ok() ||
          (cached.code() != kErrorIoPending && cached.code() != kErrorNotSupported)) {
        return cached;
      }
      if (cached.code() == kErrorNotSupported) cacheTells_ = false;
    }
    std::lock_guard lock(*diskGate_);
    return file_->readAt(offset, buffer, size, count);
  }

  std::unique_ptr<ReadableFile> file_;
  std::uint64_t size_;
  std::mutex* diskGate_;
  bool cacheTells_ = true;
  // Where the next read call reads from.
  std::uint64_t position_ = 0;
  bool sizeChecked_ = false;
};

}  // namespace

void ContentReader::readWhole(const std::u16string* paths, std::size_t count, std::uint64_t size,
                              char* buffers, ReadOutcome* outcomes, bool* sure) {
  for (std::size_t i = 0; i < count; ++i) {
    if (sure != nullptr) sure[i] = false;
    const std::unique_ptr<ContentFile> file = open(paths[i], size);
    outcomes[i] = file == nullptr
                      ? ReadOutcome::kFailed
                      : file->read(0, buffers + i * (size + 1), static_cast<std::size_t>(size));
  }
}

void FileContentReader::readWhole(const std::u16string* paths, std::size_t count,
                                  std::uint64_t size, char* buffers, ReadOutcome* outcomes,
                                  bool* sure) {
  if (diskGate_ != nullptr) {
    ContentReader::readWhole(paths, count, size, buffers, outcomes, sure);
    return;
  }
  // Per batch rather than per thread: the MinGW runtime crashed freeing such thread_local
  // vectors at a thread's exit.
  std::vector<ListedRead> reads(count);
  for (std::size_t i = 0; i < count; ++i) {
    reads[i].path = fs_.rules().longForm(paths[i]);
    reads[i].buffer = buffers + i * (size + 1);
    // One byte more than listed: a file that grew shows.
    reads[i].length = static_cast<std::int64_t>(size + 1);
  }
  fs_.platform().readListedFilesIn(folders_, reads.data(), count);
  const auto listed = static_cast<std::int64_t>(size);
  for (std::size_t i = 0; i < count; ++i) {
    const ListedRead& one = reads[i];
    if (sure != nullptr) sure[i] = one.inListedFolder;
    if (!one.opened) {
      outcomes[i] = ReadOutcome::kFailed;
    } else if (one.status.ok() && one.count == listed) {
      outcomes[i] = ReadOutcome::kRead;
    } else if (one.status.ok() && one.count > listed) {
      outcomes[i] = ReadOutcome::kResized;
    } else {
      // Short, or a read that failed (one the ring would not wait for, say): open tells.
      ContentReader::readWhole(paths + i, 1, size, reads[i].buffer, outcomes + i,
                               sure == nullptr ? nullptr : sure + i);
    }
  }
}

std::unique_ptr<ContentFile> FileContentReader::open(const std::u16string& path,
                                                     std::uint64_t size) {
  StatusOr<std::unique_ptr<ReadableFile>> file = fs_.openListedFile(path, folders_);
  if (!file.ok() || *file == nullptr) return nullptr;
  return std::make_unique<OpenedFile>(std::move(file).value(), size, diskGate_);
}

}  // namespace twinnow
