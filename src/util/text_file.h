#ifndef TWINNOW_UTIL_TEXT_FILE_H_
#define TWINNOW_UTIL_TEXT_FILE_H_

#include <memory>
#include <string>

#include "util/byte_files.h"

namespace twinnow {

// The one slot through which every text file (folder lists, the log) is read and written, line
// by line, in the narrow code page. At most one file is open at a time: opening while the slot
// holds a file fails, so each user closes first (and the live log closes after every line).
// Lines are written with CR LF; CR LF, LF and a lone CR all end a line when reading. A file
// that opens with a UTF-16 byte-order mark (either order) is read as UTF-16.
class TextFileSlot {
 public:
  explicit TextFileSlot(ByteFiles& files);
  ~TextFileSlot();
  TextFileSlot(const TextFileSlot&) = delete;
  TextFileSlot& operator=(const TextFileSlot&) = delete;

  // The opens fail, leaving the slot as it was, while the slot holds a file, and for an empty
  // path without asking the platform.
  bool openRead(const std::u16string& path);
  // Creates or replaces the file.
  bool openWrite(const std::u16string& path);
  // Creates the file when missing, else writes at its end.
  bool openAppend(const std::u16string& path);
  bool isOpen() const;

  // Reads the next line without its line end; false at the end of the file or on an error
  // (and from then on). A last line without a line end is still a line; an empty file has
  // none. A byte-order mark at the start of the file is no part of the first line; after a
  // UTF-16 one, half a unit at the end of the file reads as U+FFFD. Characters are not
  // checked: a NUL is kept in the line. The file is read in chunks, and a line takes little
  // more memory than its own text. A line longer than `limit` units is read to its end but not
  // kept: `line` comes back empty and `*tooLong` true, so that no line costs more memory than
  // `limit` does.
  bool readLine(std::u16string& line, std::size_t limit = std::u16string::npos,
                bool* tooLong = nullptr);
  // Why the last openRead failed, or the read error that ended the file; a success while
  // there was neither.
  const Status& readFailure() const;
  // Writes the line followed by CR LF; false on an error. A first line written to a new file
  // that begins with a byte-order mark's bytes (of any kind) reads back unchanged.
  bool writeLine(const std::u16string& line);
  // Why the last openWrite, openAppend or writeLine failed; a success while it did not.
  const Status& writeFailure() const { return writeFailure_; }
  // Makes what was written reach the disk; false on an error that shows only now.
  bool flush();
  // Closes whatever the slot holds; harmless when empty.
  void close();

 private:
  enum class Encoding { kNarrow, kUtf16Le, kUtf16Be };

  // Reads the byte-order mark, if any, and takes the encoding from it; false on a read error.
  bool readStart();
  // Reads the next chunk into the buffer; false at the end of the file or on a read error.
  bool fill();
  // UTF-16: an odd last byte waits for the next chunk, so the buffer holds whole units.
  void keepWholeUnits();
  // The unit at byte `at` of the buffer (a byte of the narrow code page, widened).
  char16_t unitAt(std::size_t at) const;
  // Move what the buffer holds from pos_ up to the next CR or LF into the line; that line
  // end's position, or npos (and pos_ at the end) when the chunk has none.
  std::size_t takeBytes(std::string& bytes);
  std::size_t takeUnits(std::u16string& line);
  // The end of readLine once a line is complete: `line` from the gathered text, or empty when
  // it went over `limit`.
  bool endLine(std::u16string& line, const std::string& bytes, std::size_t limit, bool over,
               bool* tooLong);

  ByteFiles& files_;
  std::unique_ptr<ByteFile> file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool pendingCr_ = false;
  bool atStart_ = false;  // nothing read or written since the open
  Encoding encoding_ = Encoding::kNarrow;
  int carry_ = -1;  // UTF-16: the odd byte that opens the next chunk, -1 when none
  Status failure_;
  Status writeFailure_;
};

}  // namespace twinnow

#endif  // TWINNOW_UTIL_TEXT_FILE_H_
