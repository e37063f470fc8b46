#include "util/text_file.h"

namespace twinnow {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// Editors on Windows put it before UTF-8 text; as part of a folder entry it names no folder.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TextFileSlot::TextFileSlot(ByteFiles& files) : files_(files) {}

TextFileSlot::~TextFileSlot() { close(); }

bool TextFileSlot::openRead(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  files_.openBytes(path, ByteFiles::OpenMode::kRead, &file_);
  atStart_ = true;
  return isOpen();
}

bool TextFileSlot::openWrite(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  files_.openBytes(path, ByteFiles::OpenMode::kWrite, &file_);
  atStart_ = true;
  return isOpen();
}

bool TextFileSlot::openAppend(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  files_.openBytes(path, ByteFiles::OpenMode::kAppend, &file_);
  return isOpen();
}

bool TextFileSlot::isOpen() const { return file_ != nullptr; }

bool TextFileSlot::readLine(std::u16string& line) {
  if (!isOpen()) return false;
  if (atStart_ && !skipByteOrderMark()) return false;
  std::string bytes;
  while (true) {
    if (pos_ >= buffer_.size()) {
      if (eof_) break;
      buffer_.resize(kChunkSize);
      std::int64_t got = 0;
      const Status read =
          file_->read(buffer_.data(), static_cast<std::int64_t>(buffer_.size()), &got);
      pos_ = 0;
      if (!read.ok() || got <= 0) {
        buffer_.clear();
        eof_ = true;
        if (!read.ok()) return false;  // a read error ends the file, half a line included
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

bool TextFileSlot::skipByteOrderMark() {
  atStart_ = false;
  // Reads may come back short, so the start is read until it can tell.
  char start[kUtf8ByteOrderMark.size()];
  std::size_t have = 0;
  while (have < sizeof start && kUtf8ByteOrderMark.starts_with(std::string_view(start, have))) {
    std::int64_t got = 0;
    if (!file_->read(start + have, static_cast<std::int64_t>(sizeof start - have), &got).ok()) {
      eof_ = true;
      return false;
    }
    if (got == 0) {
      eof_ = true;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  const std::string_view read(start, have);
  buffer_.assign(read == kUtf8ByteOrderMark ? std::string_view() : read);
  pos_ = 0;
  return true;
}

bool TextFileSlot::writeLine(const std::u16string& line) {
  if (!isOpen()) return false;
  std::string bytes = files_.toNarrow(line);
  bytes += "\r\n";
  // A first line that itself begins with the mark's bytes keeps them behind a mark of its own,
  // which the reading drops.
  if (atStart_ && std::string_view(bytes).starts_with(kUtf8ByteOrderMark)) {
    bytes.insert(0, kUtf8ByteOrderMark);
  }
  atStart_ = false;
  return file_->write(bytes.data(), static_cast<std::int64_t>(bytes.size())).ok();
}

bool TextFileSlot::flush() { return isOpen() && file_->flush().ok(); }

void TextFileSlot::close() {
  file_.reset();
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  pendingCr_ = false;
  atStart_ = false;
}

}  // namespace twinnow
