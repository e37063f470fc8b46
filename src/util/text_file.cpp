#include "util/text_file.h"

namespace twinnow {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// Editors on Windows put it before UTF-8 text; as part of a folder entry it names no folder.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Notepad's "Unicode" and "Unicode big endian": the file is UTF-16 in that byte order.
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

}  // namespace

TextFileSlot::TextFileSlot(ByteFiles& files) : files_(files) {}

TextFileSlot::~TextFileSlot() { close(); }

bool TextFileSlot::openRead(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  failure_ = files_.openBytes(path, ByteFiles::OpenMode::kRead, &file_);
  atStart_ = true;
  return isOpen();
}

bool TextFileSlot::openWrite(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  writeFailure_ = files_.openBytes(path, ByteFiles::OpenMode::kWrite, &file_);
  atStart_ = true;
  return isOpen();
}

bool TextFileSlot::openAppend(const std::u16string& path) {
  if (isOpen() || path.empty()) return false;
  writeFailure_ = files_.openBytes(path, ByteFiles::OpenMode::kAppend, &file_);
  return isOpen();
}

bool TextFileSlot::isOpen() const { return file_ != nullptr; }

bool TextFileSlot::readLine(std::u16string& line, std::size_t limit, bool* tooLong) {
  if (tooLong != nullptr) *tooLong = false;
  if (!isOpen()) return false;
  if (atStart_ && !readStart()) return false;
  line.clear();
  // A narrow line is gathered as bytes and converted once, since a character of the code page
  // may span two chunks; a UTF-16 line is decoded straight into `line`.
  std::string bytes;
  const bool wide = encoding_ != Encoding::kNarrow;
  // A code-page character takes at most three bytes for each of its units.
  const std::size_t byteLimit = limit > std::u16string::npos / 3 ? limit : limit * 3;
  bool over = false;
  // Once over the limit the rest of the line is only looked through for its end.
  const auto drop = [&] {
    if (line.size() <= limit && bytes.size() <= byteLimit) return;
    over = true;
    line.clear();
    bytes.clear();
  };
  while (true) {
    if (pos_ >= buffer_.size() && !fill()) break;
    if (pos_ >= buffer_.size()) continue;  // a chunk of one odd byte, kept for the next
    if (pendingCr_) {
      // The previous chunk ended in CR: an LF opening this one belongs to that line end.
      pendingCr_ = false;
      if (unitAt(pos_) == u'\n') pos_ += wide ? 2 : 1;
      continue;
    }
    const std::size_t end = wide ? takeUnits(line) : takeBytes(bytes);
    drop();
    if (end == std::string::npos) continue;
    pos_ = end + (wide ? 2 : 1);
    if (unitAt(end) == u'\r') {
      if (pos_ < buffer_.size()) {
        if (unitAt(pos_) == u'\n') pos_ += wide ? 2 : 1;
      } else {
        pendingCr_ = true;
      }
    }
    return endLine(line, bytes, limit, over, tooLong);
  }
  if (!failure_.ok()) return false;  // a read error ends the file, half a line included
  if (wide && line.empty() && !over) return false;  // a last line without a line end counts
  if (!wide && bytes.empty() && !over) return false;
  return endLine(line, bytes, limit, over, tooLong);
}

bool TextFileSlot::endLine(std::u16string& line, const std::string& bytes, std::size_t limit,
                           bool over, bool* tooLong) {
  if (encoding_ == Encoding::kNarrow && !over) line = files_.fromNarrow(bytes);
  if (line.size() > limit) over = true;
  if (over) line.clear();
  if (tooLong != nullptr) *tooLong = over;
  return true;
}

const Status& TextFileSlot::readFailure() const { return failure_; }

char16_t TextFileSlot::unitAt(std::size_t at) const {
  const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
  switch (encoding_) {
    case Encoding::kUtf16Le:
      return static_cast<char16_t>(byte(at) | byte(at + 1) << 8);
    case Encoding::kUtf16Be:
      return static_cast<char16_t>(byte(at) << 8 | byte(at + 1));
    case Encoding::kNarrow:
      break;
  }
  return static_cast<char16_t>(byte(at));
}

std::size_t TextFileSlot::takeBytes(std::string& bytes) {
  const std::size_t end = buffer_.find_first_of("\r\n", pos_);
  bytes.append(buffer_, pos_, end == std::string::npos ? std::string::npos : end - pos_);
  if (end == std::string::npos) pos_ = buffer_.size();
  return end;
}

std::size_t TextFileSlot::takeUnits(std::u16string& line) {
  for (std::size_t at = pos_; at < buffer_.size(); at += 2) {
    const char16_t unit = unitAt(at);
    if (unit == u'\r' || unit == u'\n') return at;
    line += unit;
  }
  pos_ = buffer_.size();
  return std::string::npos;
}

bool TextFileSlot::fill() {
  if (eof_) return false;
  buffer_.resize(kChunkSize);
  std::size_t kept = 0;
  if (carry_ >= 0) {
    buffer_[0] = static_cast<char>(carry_);
    carry_ = -1;
    kept = 1;
  }
  std::int64_t got = 0;
  const Status read =
      file_->read(buffer_.data() + kept, static_cast<std::int64_t>(kChunkSize - kept), &got);
  pos_ = 0;
  if (!read.ok() || got <= 0) {
    eof_ = true;
    failure_ = read;
    buffer_.clear();
    if (!read.ok() || kept == 0) return false;
    // A UTF-16 file cut in the middle of a unit: the half unit is no character.
    buffer_ = encoding_ == Encoding::kUtf16Le ? "\xFD\xFF" : "\xFF\xFD";
    return true;
  }
  buffer_.resize(kept + static_cast<std::size_t>(got));
  keepWholeUnits();
  return true;
}

void TextFileSlot::keepWholeUnits() {
  if (encoding_ == Encoding::kNarrow || buffer_.size() % 2 == 0) return;
  carry_ = static_cast<unsigned char>(buffer_.back());
  buffer_.pop_back();
}

bool TextFileSlot::readStart() {
  atStart_ = false;
  // Reads may come back short, so the start is read until it can tell.
  char start[kUtf8ByteOrderMark.size()];
  std::size_t have = 0;
  const auto undecided = [&] {
    const std::string_view read(start, have);
    return (have < 3 && kUtf8ByteOrderMark.starts_with(read)) ||
           (have < 2 && (kUtf16LeMark.starts_with(read) || kUtf16BeMark.starts_with(read)));
  };
  while (undecided()) {
    std::int64_t got = 0;
    const Status read =
        file_->read(start + have, static_cast<std::int64_t>(sizeof start - have), &got);
    if (!read.ok()) {
      eof_ = true;
      failure_ = read;
      return false;
    }
    if (got == 0) {
      eof_ = true;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  std::string_view read(start, have);
  encoding_ = Encoding::kNarrow;
  if (read.starts_with(kUtf8ByteOrderMark)) {
    read.remove_prefix(kUtf8ByteOrderMark.size());
  } else if (read.starts_with(kUtf16LeMark) || read.starts_with(kUtf16BeMark)) {
    encoding_ = read.starts_with(kUtf16LeMark) ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    read.remove_prefix(kUtf16LeMark.size());
  }
  buffer_.assign(read);
  pos_ = 0;
  keepWholeUnits();
  if (eof_ && carry_ >= 0) {
    // The whole file is a mark and half a unit.
    carry_ = -1;
    buffer_ = encoding_ == Encoding::kUtf16Le ? "\xFD\xFF" : "\xFF\xFD";
  }
  return true;
}

bool TextFileSlot::writeLine(const std::u16string& line) {
  if (!isOpen()) return false;
  std::string bytes = files_.toNarrow(line);
  bytes += "\r\n";
  // A first line that itself begins with a mark's bytes keeps them behind a UTF-8 mark of its
  // own, which the reading drops.
  const std::string_view start(bytes);
  if (atStart_ && (start.starts_with(kUtf8ByteOrderMark) || start.starts_with(kUtf16LeMark) ||
                   start.starts_with(kUtf16BeMark))) {
    bytes.insert(0, kUtf8ByteOrderMark);
  }
  atStart_ = false;
  writeFailure_ = file_->write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return writeFailure_.ok();
}

bool TextFileSlot::flush() { return isOpen() && file_->flush().ok(); }

void TextFileSlot::close() {
  file_.reset();
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  pendingCr_ = false;
  atStart_ = false;
  encoding_ = Encoding::kNarrow;
  carry_ = -1;
  failure_ = Status::success();
  writeFailure_ = Status::success();
}

}  // namespace twinnow
