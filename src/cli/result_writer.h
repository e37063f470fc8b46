#ifndef TWINNOW_CLI_RESULT_WRITER_H_
#define TWINNOW_CLI_RESULT_WRITER_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/scan_actions.h"
#include "cli/scan_options.h"
#include "search/result.h"

namespace twinnow {

// Writes what a run finds in the chosen output: result lines as they come, or each set of
// the result as it is complete. Each piece goes to `write` whole (a line, a set), so output cut
// short by a forced exit ends at a line's end. Lines and fdupes paths end in LF, with paths
// that hold control characters quoted (quoteForTerminal; bidirectional controls too when
// `toTerminal`), or in NUL and unquoted when `nullEnded`.
class ResultWriter {
 public:
  using Write = std::function<void(std::string_view bytes)>;
  // The plain form of a record's path.
  using PlainPath = std::function<std::u16string(const std::u16string& path)>;

  ResultWriter(OutputFormat format, bool nullEnded, Write write, PlainPath plainPath,
               bool toTerminal = false);

  // One result line: its marker and plain path (the lines output only).
  void line(char16_t marker, const std::u16string& path);
  // Set `set` of `result` is complete (fdupes and json), with what was done to each of its
  // duplicates (empty without an action). A set whose files are all one file (hard links)
  // says so in json ("hardlinkOf": the kept copy).
  void setListed(const SearchResult& result, std::size_t set,
                 const std::vector<FileDone>& done = {});
  // Ends the output: the json lists of unreadable and zero-byte files, and what was done to
  // the latter (empty without --act-zero).
  void finish(const SearchResult& result, const std::vector<FileDone>& emptyDone = {});

 private:
  std::string pathText(const std::u16string& plainPath) const;
  std::string recordText(const FileRecord& record) const {
    return pathText(plainPath_(record.path.text()));
  }
  // The json list of what was done to these records, one object each.
  std::string doneText(const RecordRange& table, std::span<const std::int32_t> records,
                       const std::vector<FileDone>& done, const FileRecord* keep) const;

  OutputFormat format_;
  char end_;
  bool toTerminal_;
  Write write_;
  PlainPath plainPath_;
  bool firstSet_ = true;  // json
};

// A JSON string for a path: quotes, backslashes and control characters escaped, lone
// surrogates (undecodable bytes on POSIX, carried as U+DC80 + byte) as \uXXXX escapes, all
// else in UTF-8.
std::string jsonString(const std::u16string& text);

}  // namespace twinnow

#endif  // TWINNOW_CLI_RESULT_WRITER_H_
