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

std::string jsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += items[i];
  }
  return out + "]";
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

ResultWriter::ResultWriter(OutputFormat format, bool nullEnded, Write write, RecordSize recordSize)
    : format_(format),
      end_(nullEnded ? '\0' : '\n'),
      write_(std::move(write)),
      recordSize_(std::move(recordSize)) {}

std::string ResultWriter::pathText(const std::u16string& path) const {
  if (format_ == OutputFormat::kJson) return jsonString(path);
  return end_ == '\0' ? utf16ToUtf8(path) : quoteForTerminal(path);
}

void ResultWriter::add(const std::u16string& line, std::int32_t index) {
  if (line.empty()) return;
  const char16_t marker = line[0];
  const std::string path = pathText(line.substr(1));

  if (format_ == OutputFormat::kLines) {
    write_(static_cast<char>(marker) + path + end_);
    return;
  }
  if (marker == u'>') {
    closeSet();
    setOpen_ = true;
    setSize_ = recordSize_(index);
  }
  if (format_ == OutputFormat::kFdupes) {
    if (marker == u'>' || marker == u' ') write_(path + end_);
    return;
  }
  if (marker == u'>') {
    keep_ = path;
  } else if (marker == u' ') {
    duplicates_.push_back(path);
  } else if (marker == u'x') {
    unreadable_.push_back(path);
  } else if (marker == u'0') {
    empty_.push_back(path);
  }
}

void ResultWriter::closeSet() {
  if (!setOpen_) return;
  setOpen_ = false;
  if (format_ == OutputFormat::kFdupes) {
    write_(std::string(1, end_));
    return;
  }
  std::string set = firstSet_ ? "{\"sets\":[\n" : ",\n";
  firstSet_ = false;
  set.append("{\"size\":").append(std::to_string(setSize_)).append(",\"keep\":").append(keep_);
  set.append(",\"duplicates\":").append(jsonList(duplicates_)).append("}");
  write_(set);
  duplicates_.clear();
}

void ResultWriter::finish() {
  closeSet();
  if (format_ != OutputFormat::kJson) return;
  std::string tail(firstSet_ ? "{\"sets\":[" : "");
  tail.append("\n],\n\"unreadable\":").append(jsonList(unreadable_));
  tail.append(",\n\"empty\":").append(jsonList(empty_)).append("}\n");
  write_(tail);
}

}  // namespace twinnow
