#ifndef TWINNOW_UTIL_TEXT_FILE_H_
#define TWINNOW_UTIL_TEXT_FILE_H_

#include <memory>
#include <string>

#include "util/byte_files.h"

namespace twinnow {

// The one slot through which every text file (folder lists, the log) is read and written, line
// by line, in the narrow code page. At most one file is open at a time: opening while the slot
// holds a file fails, so each user closes first (and emitLine closes after every line).
// Lines are written with CR LF; CR LF, LF and a lone CR all end a line when reading.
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
  // none. A UTF-8 byte-order mark at the start of the file is no part of the first line. The
  // file is read in large chunks.
  bool readLine(std::u16string& line);
  // Writes the line followed by CR LF; false on an error. A first line written to a new file
  // that begins with a byte-order mark's bytes reads back unchanged.
  bool writeLine(const std::u16string& line);
  // Makes what was written reach the disk; false on an error that shows only now.
  bool flush();
  // Closes whatever the slot holds; harmless when empty.
  void close();

 private:
  // Drops a byte-order mark from the start of the file; false on a read error.
  bool skipByteOrderMark();

  ByteFiles& files_;
  std::unique_ptr<ByteFile> file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool pendingCr_ = false;
  bool atStart_ = false;  // nothing read or written since the open
};

}  // namespace twinnow

#endif  // TWINNOW_UTIL_TEXT_FILE_H_
