#ifndef TWINNOW_CLI_RESULT_WRITER_H_
#define TWINNOW_CLI_RESULT_WRITER_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_text.h"
#include "cli/scan_options.h"
#include "cli/set_order.h"
#include "model/folder_sets.h"
#include "model/outcome_texts.h"
#include "search/result.h"

namespace twinnow {

// The markers of folder lines: the folder that stays, a duplicate folder.
inline constexpr char kKeptFolderMark = 'D';
inline constexpr char kDuplicateFolderMark = 'd';

// The version of the json output's shape, its "version".
inline constexpr int kJsonVersion = 1;

// How a writer spells what it writes.
struct WriterStyle {
  OutputFormat format = OutputFormat::kLines;
  // Lines and fdupes paths end in NUL, never quoted.
  bool nullEnded = false;
  // Paths that hold control characters are quoted (quoteForTerminal), in lines, fdupes and
  // csv; with `toTerminal` bidirectional controls too.
  bool quoted = true;
  bool toTerminal = false;
  NameBytes nameBytes = NameBytes::kUtf8;
};

// Writes what a run finds in the chosen output: result lines as they come, or each set of
// the result as it is complete. Each piece goes to `write` whole (a line, a set), so output cut
// short by a forced exit ends at a line's end.
class ResultWriter {
 public:
  using Write = std::function<void(std::string_view bytes)>;
  // The plain form of a record's path.
  using PlainPath = std::function<std::u16string(const std::u16string& path)>;

  ResultWriter(WriterStyle style, Write write, PlainPath plainPath);

  // One result line: its marker and plain path (the lines output only).
  void line(char16_t marker, const std::u16string& path);
  // Set `set` of `result` is complete (fdupes, json and csv), with what was done to each of its
  // duplicates (empty without an action). A set whose files are all one file (hard links)
  // says so in json ("hardlinkOf": the kept copy). Csv numbers the sets from 1 as written.
  void setListed(const SearchResult& result, std::size_t set,
                 const std::vector<FileDone>& done = {});
  // From now on the sets of files leave out their files inside the duplicate folders of
  // `sets`, and json ends with the folder sets ("folderSets", after "sets").
  void leaveOut(const FolderSets& sets) { folders_ = &sets; }
  // Folder set `k` of `sets`: in lines a "D" line for the folder that stays and a "d" line for
  // each duplicate folder (paths ending in a separator), in fdupes the folders as a set, in
  // csv a row each (marker "D" or "d", the folder's bytes as its size), in json an object of
  // "folderSets" with each folder's files and bytes and what was done to each duplicate
  // folder (`done`, empty without an action).
  void folderSetListed(const FolderSets& sets, std::size_t k,
                       const std::vector<FolderDone>& done = {});
  // Ends the output: the json lists of unreadable and zero-byte files, what was done to the
  // latter (empty without --act-zero) and the figures of the sets written; the csv rows of
  // the unreadable and zero-byte files.
  void finish(const SearchResult& result, const std::vector<FileDone>& emptyDone = {},
              const SetFigures& figures = {});

  // The json object of the figures alone, for --summary.
  static std::string jsonSummary(const SetFigures& figures);

 private:
  std::string pathText(const std::u16string& plainPath) const;
  std::string recordText(const FileRecord& record) const {
    return pathText(plainPath_(record.path.text()));
  }
  // The json object of a file: {"path":...} and its bytes where they are not Unicode.
  std::string jsonFile(const FileRecord& record) const;
  // The json list of what was done to these records, one object each.
  std::string doneText(const RecordRange& table, std::span<const std::int32_t> records,
                       const std::vector<FileDone>& done, const FileRecord* keep) const;
  std::string doneText(const std::vector<const FileRecord*>& records,
                       const std::vector<FileDone>& done, const FileRecord* keep) const;
  // One csv row; `set` 0 for a file of no set.
  std::string csvRow(std::size_t set, const FileRecord& record, char marker) const;
  // The header before the first row or set.
  std::string opening();

  WriterStyle style_;
  char end_;
  Write write_;
  PlainPath plainPath_;
  bool opened_ = false;
  std::size_t setsWritten_ = 0;
  const FolderSets* folders_ = nullptr;
  std::string folderSetsText_;  // json, written at the end
};

}  // namespace twinnow

#endif  // TWINNOW_CLI_RESULT_WRITER_H_
