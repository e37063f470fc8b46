#include "cli/result_writer.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "cli/terminal_quoting.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUnicodeEscape(std::string& out, char16_t unit) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
  out += escape;
}

}  // namespace

std::string jsonString(const std::u16string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit == u'\n') {
      out += "\\n";
    } else if (unit == u'\r') {
      out += "\\r";
    } else if (unit == u'\t') {
      out += "\\t";
    } else if (isControlCharacter(unit)) {
      // DEL and C1 too: valid raw in JSON, but not for a terminal.
      appendUnicodeEscape(out, unit);
    } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      out += utf16ToUtf8(text.substr(i, 2));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUnicodeEscape(out, unit);
    } else {
      out += utf16ToUtf8(std::u16string(1, unit));
    }
  }
  return out + "\"";
}

ResultWriter::ResultWriter(OutputFormat format, bool nullEnded, Write write, PlainPath plainPath,
                           bool toTerminal)
    : format_(format),
      end_(nullEnded ? '\0' : '\n'),
      toTerminal_(toTerminal),
      write_(std::move(write)),
      plainPath_(std::move(plainPath)) {}

std::string ResultWriter::pathText(const std::u16string& plainPath) const {
  if (format_ == OutputFormat::kJson) return jsonString(plainPath);
  return end_ == '\0' ? utf16ToUtf8(plainPath) : quoteForTerminal(plainPath, toTerminal_);
}

void ResultWriter::line(char16_t marker, const std::u16string& path) {
  if (format_ != OutputFormat::kLines) return;
  write_(static_cast<char>(marker) + pathText(path) + end_);
}

std::string ResultWriter::doneText(const RecordRange& table, std::span<const std::int32_t> records,
                                   const std::vector<FileDone>& done,
                                   const FileRecord* keep) const {
  std::string text = "[";
  for (std::size_t i = 0; i < done.size() && i < records.size(); ++i) {
    const FileRecord& record = table[records[i]];
    if (i > 0) text += ',';
    text.append("{\"path\":").append(recordText(record));
    text.append(",\"done\":").append(jsonString(utf8ToUtf16(done[i].verb)));
    if (done[i].how == FileDone::How::kKept) {
      text.append(",\"why\":").append(jsonString(utf8ToUtf16(done[i].why)));
      if (!done[i].leftAt.empty()) text.append(",\"leftAt\":").append(jsonString(done[i].leftAt));
    } else if (done[i].how == FileDone::How::kLinkedAlready && keep != nullptr) {
      text.append(",\"hardlinkOf\":").append(recordText(*keep));
    }
    text += '}';
  }
  return text + "]";
}

void ResultWriter::setListed(const SearchResult& result, std::size_t set,
                             const std::vector<FileDone>& done) {
  if (format_ == OutputFormat::kLines) return;
  const std::span<const std::int32_t> members = result.set(set);
  if (format_ == OutputFormat::kFdupes) {
    std::string text;
    for (const std::int32_t k : members) text.append(recordText(result.files()[k])).push_back(end_);
    text.push_back(end_);
    write_(text);
    return;
  }
  std::string text = firstSet_ ? "{\"sets\":[\n" : ",\n";
  firstSet_ = false;
  const FileRecord& keep = result.files()[members.front()];
  text.append("{\"size\":").append(std::to_string(keep.size)).append(",\"keep\":");
  text.append(recordText(keep)).append(",\"duplicates\":[");
  bool oneFile = true;
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (i > 1) text += ',';
    text.append(recordText(result.files()[members[i]]));
    oneFile = oneFile && sameFileObject(result.files()[members[i]], keep);
  }
  text.append("]");
  if (oneFile) text.append(",\"hardlinkOf\":").append(recordText(keep));
  if (!done.empty()) {
    text.append(",\"done\":").append(doneText(result.files(), members.subspan(1), done, &keep));
  }
  text.append("}");
  write_(text);
}

void ResultWriter::finish(const SearchResult& result, const std::vector<FileDone>& emptyDone) {
  if (format_ != OutputFormat::kJson) return;
  std::string tail(firstSet_ ? "{\"sets\":[" : "");
  tail.append("\n],\n\"unreadable\":[");
  for (std::size_t i = 0; i < result.unreadable().size(); ++i) {
    if (i > 0) tail += ',';
    tail.append(recordText(result.files()[result.unreadable()[i]]));
  }
  tail.append("],\n\"empty\":[");
  bool firstEmpty = true;
  for (const FileRecord& zero : result.emptyFiles()) {
    if (!firstEmpty) tail += ',';
    firstEmpty = false;
    tail.append(recordText(zero));
  }
  tail.append("]");
  if (!emptyDone.empty()) {
    std::vector<std::int32_t> all;
    for (std::size_t k = 0; k < result.emptyFiles().size(); ++k) {
      all.push_back(static_cast<std::int32_t>(k));
    }
    tail.append(",\n\"emptyDone\":").append(doneText(result.emptyFiles(), all, emptyDone, nullptr));
  }
  tail.append("}\n");
  write_(tail);
}

}  // namespace twinnow
