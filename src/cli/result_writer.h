#ifndef TWINNOW_CLI_RESULT_WRITER_H_
#define TWINNOW_CLI_RESULT_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/scan_options.h"

namespace twinnow {

// Turns result lines, as the run emits them, into the chosen output. Each piece goes to
// `write` whole (a line, a set of the json output), so output cut short by a forced exit ends
// at a line's end. Lines and fdupes paths end in LF, with paths that hold control characters
// quoted (quoteForTerminal), or in NUL and unquoted when `nullEnded`.
class ResultWriter {
 public:
  using Write = std::function<void(std::string_view bytes)>;
  // The size of the file behind a ">" or " " line, from its record index.
  using RecordSize = std::function<std::uint64_t(std::int32_t index)>;

  ResultWriter(OutputFormat format, bool nullEnded, Write write, RecordSize recordSize);

  // One result line (marker and plain path) with its record index.
  void add(const std::u16string& line, std::int32_t index);
  // Ends the output: the last set, and the json lists.
  void finish();

 private:
  void closeSet();
  std::string pathText(const std::u16string& path) const;

  OutputFormat format_;
  char end_;
  Write write_;
  RecordSize recordSize_;

  bool setOpen_ = false;
  // Json only: the set being gathered, and the lists written at the end.
  bool firstSet_ = true;
  std::uint64_t setSize_ = 0;
  std::string keep_;
  std::vector<std::string> duplicates_;
  std::vector<std::string> unreadable_;
  std::vector<std::string> empty_;
};

// A JSON string for a path: quotes, backslashes and control characters escaped, lone
// surrogates (undecodable bytes on POSIX, carried as U+DC80 + byte) as \uXXXX escapes, all
// else in UTF-8.
std::string jsonString(const std::u16string& text);

}  // namespace twinnow

#endif  // TWINNOW_CLI_RESULT_WRITER_H_
