#include "cli/terminal_quoting.h"

#include <algorithm>
#include <cstddef>

#include "util/utf8.h"

namespace twinnow {

namespace {

bool isUndecodableByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// A lone byte 0x80 to 0x9F (carried as U+DC80 to U+DC9F) is a C1 control to a terminal that
// reads 8-bit codes: 0x9B starts an escape sequence there, as ESC [ does.
bool isControlByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDC9F; }

bool needsQuoting(char16_t unit, bool bidiControls) {
  return isControlCharacter(unit) || isControlByte(unit) || (bidiControls && isBidiControl(unit));
}

// Inside $'...': the C escape of one byte.
void appendEscapedByte(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
  }
}

}  // namespace

bool isControlCharacter(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

std::string quoteForTerminal(const std::u16string& path, bool bidiControls) {
  const auto quoted = [bidiControls](char16_t unit) { return needsQuoting(unit, bidiControls); };
  if (std::none_of(path.begin(), path.end(), quoted)) return utf16ToUtf8(path);

  enum class Mode { kNone, kQuoted, kEscaped };
  Mode mode = Mode::kNone;
  std::string out;
  const auto enter = [&](Mode next) {
    if (mode == next) return;
    if (mode != Mode::kNone) out += '\'';
    if (next == Mode::kQuoted) out += '\'';
    if (next == Mode::kEscaped) out += "$'";
    mode = next;
  };

  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    if (isControlCharacter(unit) || isUndecodableByte(unit) ||
        (bidiControls && isBidiControl(unit))) {
      enter(Mode::kEscaped);
      // The bytes the path is written as: one for C0, DEL and undecodable bytes, two for C1,
      // two or three for a bidirectional control.
      for (const char byte : utf16ToUtf8(path.substr(i, 1))) {
        appendEscapedByte(out, static_cast<unsigned char>(byte));
      }
    } else if (unit == u'\'') {
      if (mode != Mode::kNone) out += '\'';
      mode = Mode::kNone;
      out += "\\'";
    } else {
      enter(Mode::kQuoted);
      // A surrogate pair goes out whole.
      const std::size_t length = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < path.size() ? 2 : 1;
      out += utf16ToUtf8(path.substr(i, length));
      i += length - 1;
    }
  }
  if (mode != Mode::kNone) out += '\'';
  return out;
}

std::u16string quotedName(const std::u16string& name) {
  if (std::any_of(name.begin(), name.end(),
                  [](char16_t unit) { return needsQuoting(unit, true); })) {
    return utf8ToUtf16(quoteForTerminal(name, true));
  }
  // Built front to back: a literal put before a temporary trips a false -Wrestrict in GCC 12.
  return std::u16string(u"'").append(name).append(u"'");
}

}  // namespace twinnow
