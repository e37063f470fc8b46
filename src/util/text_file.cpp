#include "util/text_file.h"

namespace twinnow {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

TextFileSlot::TextFileSlot(ByteFiles& files) : files_(files) {}

TextFileSlot::~TextFileSlot() { close(); }

bool TextFileSlot::openRead(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  file_ = files_.openBytes(path, ByteFiles::OpenMode::kRead);
  return isOpen();
}

bool TextFileSlot::openWrite(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  file_ = files_.openBytes(path, ByteFiles::OpenMode::kWrite);
  return isOpen();
}

bool TextFileSlot::openAppend(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  file_ = files_.openBytes(path, ByteFiles::OpenMode::kAppend);
  return isOpen();
}

bool TextFileSlot::isOpen() const { return file_ != kInvalidHandle; }

bool TextFileSlot::readLine(std::u16string& line) {
  if (!isOpen()) return false;
  std::string bytes;
  while (true) {
    if (pos_ >= buffer_.size()) {
      if (eof_) break;
      buffer_.resize(kChunkSize);
      const std::int64_t got =
          files_.readBytes(file_, buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
      pos_ = 0;
      if (got <= 0) {
        buffer_.clear();
        eof_ = true;
        if (got < 0) return false;  // a read error ends the file, half a line included
        break;
      }
      buffer_.resize(static_cast<std::size_t>(got));
    }
    if (pendingCr_) {
      // The previous chunk ended in CR: an LF opening this one belongs to that line end.
      pendingCr_ = false;
      if (buffer_[pos_] == '\n') ++pos_;
      continue;
    }
    const std::size_t end = buffer_.find_first_of("\r\n", pos_);
    if (end == std::string::npos) {
      bytes.append(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      continue;
    }
    bytes.append(buffer_, pos_, end - pos_);
    pos_ = end + 1;
    if (buffer_[end] == '\r') {
      if (pos_ < buffer_.size()) {
        if (buffer_[pos_] == '\n') ++pos_;
      } else {
        pendingCr_ = true;
      }
    }
    line = files_.fromNarrow(bytes);
    return true;
  }
  if (bytes.empty()) return false;
  line = files_.fromNarrow(bytes);  // a last line without a line end
  return true;
}

bool TextFileSlot::writeLine(const std::u16string& line) {
  if (!isOpen()) return false;
  std::string bytes = files_.toNarrow(line);
  bytes += "\r\n";
  return files_.writeBytes(file_, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TextFileSlot::close() {
  if (isOpen()) files_.closeBytes(file_);
  file_ = kInvalidHandle;
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  pendingCr_ = false;
}

}  // namespace twinnow
