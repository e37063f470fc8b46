/*
 * Renders search results as plain lines, fdupes groups, csv or json, handing each finished piece
 * to the write callback as one string. Files and folder sets share one counter for csv set
 * numbers, and the opening text is sent once, ahead of whichever piece comes first. Json is built
 * across calls: the first piece opens the object and its "sets" array, folder sets collect in a
 * buffer, and finish closes the array and adds the rest. So finish comes last, and leaveOut must
 * come before the sets it affects.
 */
#include "cli/result_writer.h"

#include <cstddef>
#include <utility>

#include "cli/terminal_quoting.h"
#include "search/observer.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// A csv field as RFC 4180 has it: in quotes, its quotes doubled, when it holds a comma, a
// quote or a line break.
std::string csvField(const std::string& text) {
  // Text without these characters passes unchanged; a,"b" becomes "a,""b""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

ResultWriter::ResultWriter(WriterStyle style, Write write, PlainPath plainPath)
    : style_(style),
      end_(style.nullEnded ? '\0' : '\n'),
      write_(std::move(write)),
      plainPath_(std::move(plainPath)) {}

std::string ResultWriter::pathText(const std::u16string& plainPath) const {
  // NUL-ended output overrides `quoted`: a NUL cannot occur inside a path, so the raw text stays
  // unambiguous.
  if (style_.nullEnded || !style_.quoted) return utf16ToUtf8(plainPath);
  return quoteForTerminal(plainPath, style_.toTerminal);
}

std::string ResultWriter::jsonFile(const FileRecord& record) const {
  std::string text(1, '{');
  text.append(jsonName("path", plainPath_(record.path.text()), style_.nameBytes)).push_back('}');
  return text;
}

std::string ResultWriter::opening() {
  // Later calls return nothing, so callers can prepend this without knowing whether they are
  // first. Finish calls it too, which gives a run without sets its header.
  if (opened_) return {};
  opened_ = true;
  if (style_.format == OutputFormat::kCsv) return "set,size,marker,path\r\n";
  if (style_.format == OutputFormat::kJson) {
    // Leaves the object and the "sets" array open; finish closes both.
    return "{\"version\":" + std::to_string(kJsonVersion) + ",\"sets\":[";
  }
  return {};
}

std::string ResultWriter::csvRow(std::size_t set, const FileRecord& record, char marker) const {
  // Set 0 leaves the first field empty, so the row starts with a comma and keeps its four columns.
  return (set == 0 ? std::string() : std::to_string(set)) + "," + std::to_string(record.size) +
         "," + marker + "," + csvField(recordText(record)) + "\r\n";
}

void ResultWriter::line(char16_t marker, const std::u16string& path) {
  // Callers may send lines whatever the format; the other formats get their content from
  // setListed.
  if (style_.format != OutputFormat::kLines) return;
  write_(static_cast<char>(marker) + pathText(path) + end_);
}

std::string ResultWriter::doneText(const RecordRange& table, std::span<const std::int32_t> records,
                                   const std::vector<FileDone>& done,
                                   const FileRecord* keep) const {
  std::vector<const FileRecord*> of;
  // The pointers refer into `table` and are used only during this call. `k` indexes the table,
  // while `done` is matched by position in `records`.
  for (const std::int32_t k : records) of.push_back(&table[k]);
  return doneText(of, done, keep);
}

std::string ResultWriter::doneText(const std::vector<const FileRecord*>& records,
                                   const std::vector<FileDone>& done,
                                   const FileRecord* keep) const {
  std::string text = "[";
  // Pairs done[i] with records[i] and stops at the shorter list: three records with two outcomes
  // give two objects.
  for (std::size_t i = 0; i < done.size() && i < records.size(); ++i) {
    const FileRecord& record = *records[i];
    if (i > 0) text += ',';
    text.append("{").append(jsonName("path", plainPath_(record.path.text()), style_.nameBytes));
    text.append(",\"done\":").append(jsonString(utf8ToUtf16(done[i].verb)));
    if (done[i].how == FileDone::How::kKept) {
      text.append(",\"why\":").append(jsonString(utf8ToUtf16(done[i].why)));
      if (!done[i].leftAt.empty()) {
        text.append(",").append(jsonName("leftAt", done[i].leftAt, style_.nameBytes));
      }
    } else if (done[i].how == FileDone::How::kLinkedAlready && keep != nullptr) {
      text.append(",\"hardlinkOf\":").append(jsonFile(*keep));
    }
    text += '}';
  }
  return text + "]";
}

void ResultWriter::folderSetListed(const FolderSets& sets, std::size_t k,
                                   const std::vector<FolderDone>& done) {
  const std::vector<FolderSets::Member>& members = sets.set(k);
  const auto plain = [&](const FolderSets::Member& m) { return plainPath_(sets.path(m.folder)); };
  std::string text;
  switch (style_.format) {
    case OutputFormat::kLines:
      for (std::size_t i = 0; i < members.size(); ++i) {
        text.append(1, i == 0 ? kKeptFolderMark : kDuplicateFolderMark)
            .append(pathText(plain(members[i])))
            .push_back(end_);
      }
      write_(text);
      return;
    case OutputFormat::kFdupes:
      for (const FolderSets::Member& m : members) text.append(pathText(plain(m))).push_back(end_);
      // The extra terminator is an empty entry that separates this set from the next.
      text.push_back(end_);
      write_(text);
      return;
    case OutputFormat::kCsv:
      // Folder sets and file sets are numbered in one sequence: after two folder sets the first
      // file set is 3. The json case must not count here, since setListed uses the counter to
      // decide on its comma.
      ++setsWritten_;
      text = opening();
      for (std::size_t i = 0; i < members.size(); ++i) {
        text += std::to_string(setsWritten_) + "," + std::to_string(members[i].bytes) + "," +
                static_cast<char>(i == 0 ? kKeptFolderMark : kDuplicateFolderMark) + "," +
                csvField(pathText(plain(members[i]))) + "\r\n";
      }
      write_(text);
      return;
    case OutputFormat::kJson:
      break;
  }
  // Json: kept for the end, after the sets of files.
  const auto member = [&](const FolderSets::Member& m) {
    // The object is left open so that a duplicate can gain "done" and "folders" before its brace;
    // the kept folder is closed at once.
    std::string object(1, '{');
    object.append(jsonName("path", plain(m), style_.nameBytes));
    object.append(",\"files\":").append(std::to_string(m.files));
    return object.append(",\"bytes\":").append(std::to_string(m.bytes));
  };
  text = folderSetsText_.empty() ? "\n" : ",\n";
  text.append("{\"keep\":").append(member(members.front())).append("},\"duplicates\":[");
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (i > 1) text += ',';
    text.append(member(members[i]));
    // `done` has no entry for the kept folder, so members[1] pairs with done[0].
    if (i - 1 < done.size()) {
      const FolderDone& did = done[i - 1];
      text.append(",\"done\":").append(doneText(did.files, did.filesDone, nullptr));
      text.append(",\"folders\":[");
      for (std::size_t f = 0; f < did.folders.size(); ++f) {
        if (f > 0) text += ',';
        text.append("{").append(jsonName("path", did.folders[f].path, style_.nameBytes));
        text.append(",\"done\":").append(jsonString(utf8ToUtf16(did.folders[f].verb)));
        if (!did.folders[f].why.empty()) {
          text.append(",\"why\":").append(jsonString(utf8ToUtf16(did.folders[f].why)));
        }
        text += '}';
      }
      text += ']';
    }
    text += '}';
  }
  // Nothing is written yet: the "sets" array is still open, and this text belongs after it.
  folderSetsText_.append(text).append("]}");
}

void ResultWriter::setListed(const SearchResult& result, std::size_t set,
                             const std::vector<FileDone>& done) {
  if (style_.format == OutputFormat::kLines) return;
  // With folder sets, the files inside duplicate folders are left out.
  std::vector<std::int32_t> left;
  if (folders_ != nullptr) left = folders_->fileSet(set);
  // The span only views its numbers, so `left` is declared outside the branch to outlive it.
  const std::span<const std::int32_t> members =
      folders_ != nullptr ? std::span<const std::int32_t>(left) : result.set(set);
  ++setsWritten_;
  std::string text = opening();
  if (style_.format == OutputFormat::kFdupes) {
    for (const std::int32_t k : members) text.append(recordText(result.files()[k])).push_back(end_);
    text.push_back(end_);
    write_(text);
    return;
  }
  if (style_.format == OutputFormat::kCsv) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      text += csvRow(setsWritten_, result.files()[members[i]],
                     static_cast<char>(i == 0 ? kKeepMark : kDuplicateMark));
    }
    write_(text);
    return;
  }
  // The counter was already raised, so 1 means the first set, which takes no comma.
  text += setsWritten_ > 1 ? ",\n" : "\n";
  // Needs at least one member. The first is the kept copy, and its size stands for the whole set.
  const FileRecord& keep = result.files()[members.front()];
  text.append("{\"size\":").append(std::to_string(keep.size)).append(",\"keep\":");
  text.append(jsonFile(keep)).append(",\"duplicates\":[");
  bool oneFile = true;
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (i > 1) text += ',';
    text.append(jsonFile(result.files()[members[i]]));
    // One duplicate that is a separate file clears this for good, so a set mixing hard links and
    // real copies gets no set-level "hardlinkOf".
    oneFile = oneFile && sameFileObject(result.files()[members[i]], keep);
  }
  text.append("]");
  if (oneFile) text.append(",\"hardlinkOf\":").append(jsonFile(keep));
  if (!done.empty()) {
    // The kept copy is skipped so that done[0] meets the first duplicate; it is passed separately
    // for duplicates already linked to it.
    text.append(",\"done\":").append(doneText(result.files(), members.subspan(1), done, &keep));
  }
  text.append("}");
  write_(text);
}

std::string ResultWriter::jsonSummary(const SetFigures& figures) {
  // With folder figures the count appears even when it is 0.
  return std::string(figures.folders ? "{\"folderSets\":" + std::to_string(figures.folderSets) + ","
                                     : "{") +
         "\"sets\":" + std::to_string(figures.sets) +
         ",\"duplicates\":" + std::to_string(figures.duplicates) +
         ",\"bytes\":" + std::to_string(figures.bytes) + "}";
}

void ResultWriter::finish(const SearchResult& result, const std::vector<FileDone>& emptyDone,
                          const SetFigures& figures) {
  if (style_.format == OutputFormat::kCsv) {
    std::string tail = opening();
    for (const std::int32_t k : result.unreadable()) {
      tail += csvRow(0, result.files()[k], static_cast<char>(kUnreadableMark));
    }
    for (const FileRecord& zero : result.emptyFiles()) {
      tail += csvRow(0, zero, static_cast<char>(kEmptyMark));
    }
    // Empty only when the header went out earlier and there are no unreadable or zero-byte files.
    if (!tail.empty()) write_(tail);
    return;
  }
  if (style_.format != OutputFormat::kJson) return;
  std::string tail = opening();
  tail.append("\n]");
  // Depends on leaveOut having been called, not on the buffer: with no folder sets the key still
  // appears, with an empty array.
  if (folders_ != nullptr) tail.append(",\n\"folderSets\":[").append(folderSetsText_).append("\n]");
  tail.append(",\n\"unreadable\":[");
  for (std::size_t i = 0; i < result.unreadable().size(); ++i) {
    if (i > 0) tail += ',';
    // Unreadable files are indices into files(), whereas emptyFiles() holds the records
    // themselves.
    tail.append(jsonFile(result.files()[result.unreadable()[i]]));
  }
  tail.append("],\n\"empty\":[");
  bool firstEmpty = true;
  for (const FileRecord& zero : result.emptyFiles()) {
    if (!firstEmpty) tail += ',';
    firstEmpty = false;
    tail.append(jsonFile(zero));
  }
  tail.append("]");
  if (!emptyDone.empty()) {
    std::vector<std::int32_t> all;
    for (std::size_t k = 0; k < result.emptyFiles().size(); ++k) {
      // The zero-byte files form their own table, so the indices 0 to n-1 select all of them in
      // the order of `emptyDone`.
      all.push_back(static_cast<std::int32_t>(k));
    }
    tail.append(",\n\"emptyDone\":").append(doneText(result.emptyFiles(), all, emptyDone, nullptr));
  }
  // The last brace closes the object begun by opening().
  tail.append(",\n\"summary\":").append(jsonSummary(figures)).append("}\n");
  write_(tail);
}

}  // namespace twinnow
