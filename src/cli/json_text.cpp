/*
 * Turns UTF-16 text and names into JSON fragments. A name passes through jsonString for its
 * readable form; when a lone surrogate makes that form lossy, jsonName adds a second member
 * holding the exact bytes in base64. hasLoneSurrogate makes that choice and must agree with
 * jsonString on what counts as a pair, so both ask partsSurrogatePair.
 */
#include "cli/json_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cli/terminal_quoting.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// The escape takes six characters and a NUL, which fit in the buffer because a unit has at most
// four hex digits.
void appendUnicodeEscape(std::string& out, char16_t unit) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
  out += escape;
}

std::string exactBytes(const std::u16string& name, NameBytes bytes) {
  if (bytes == NameBytes::kUtf8) return utf16ToUtf8(name);
  std::string out;
  out.reserve(name.size() * 2);
  for (const char16_t unit : name) {
    // Low byte first: the unit 0xD83D gives the bytes 3D D8.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

}  // namespace

bool hasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (partsSurrogatePair(text, i + 1)) {
      ++i;
    } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

std::string jsonString(const std::u16string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // This test and the three after it precede the control-character test, which would otherwise
    // give line breaks and tabs the longer form.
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
    } else if (partsSurrogatePair(text, i + 1)) {
      // Both halves are converted together; the extra step keeps the low one from being seen as
      // lone.
      out += utf16ToUtf8(text.substr(i, 2));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      // A "\udcff" escape is no character: jq and node read it as U+FFFD anyway, and Perl's
      // parser refuses the document.
      out += "\xEF\xBF\xBD";
    } else {
      out += utf16ToUtf8(std::u16string(1, unit));
    }
  }
  return out + "\"";
}

std::string jsonName(std::string_view key, const std::u16string& name, NameBytes bytes) {
  std::string out = "\"";
  // The key is written unescaped, so it must need no escaping.
  out.append(key).append("\":").append(jsonString(name));
  if (hasLoneSurrogate(name)) {
    out.append(",\"").append(key).append("Bytes\":\"").append(base64(exactBytes(name, bytes)));
    out += '"';
  }
  return out;
}

std::string base64(std::string_view bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Without the unsigned cast, a byte from 0x80 up could be sign-extended and spoil the other
    // bits of the group.
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    // Missing bytes count as zero and their digits become "=": the single byte 0x4D gives "TQ==".
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

}  // namespace twinnow
