/*
 * Converts between UTF-8 bytes and UTF-16 units in both directions without a failure result: input
 * that does not decode is carried along or replaced, not rejected. Towards UTF-16, decodeSequence
 * judges the bytes at one position, and a refusal uses up a single byte before decoding resumes at
 * the next. Towards UTF-8, surrogate pairs are joined, escaped bytes restored, and other units
 * encoded by appendUtf8.
 */
#include "util/utf8.h"

#include <cstdint>

namespace twinnow {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // byte b is carried as kEscapeBase + b

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid sequence starting at bytes[i] and its code point, or 0 when the byte at
// i does not begin a valid sequence. The second byte's range rules out overlongs, surrogates
// and values above U+10FFFF.
std::size_t decodeSequence(std::string_view bytes, std::size_t i, char32_t& code) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    // E0 9F BF would give 0x7FF, which fits in two bytes; ED A0 80 would give the surrogate
    // 0xD800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before at(1), since at() checks no bounds. The caller keeps i below the size, so the
  // subtraction cannot wrap.
  if (bytes.size() - i < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!isContinuation(at(k))) return 0;
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC. On a refusal `code` may hold a partial value, so it
    // counts only when the length is not 0.
    code = (code << 6) | (at(k) & 0x3F);
  }
  return length;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view bytes) {
  // Paths are mostly ASCII: widen the leading ASCII run in one pass, without appending unit by
  // unit.
  std::size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  std::u16string out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
  if (i == bytes.size()) return out;
  // Enough for the whole result: no sequence yields more units than it has bytes.
  out.reserve(bytes.size());
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = decodeSequence(bytes, i, code);
    if (length == 0) {
      // A truncated E2 82 at the end becomes U+DCE2, then U+DC82 on the next round.
      out += static_cast<char16_t>(kEscapeBase + b);
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  // As above: the leading ASCII run first.
  std::size_t i = 0;
  while (i < text.size() && text[i] < 0x80) ++i;
  std::string out(i, '\0');
  for (std::size_t k = 0; k < i; ++k) out[k] = static_cast<char>(text[k]);
  if (i == text.size()) return out;
  // Only a starting size: one unit can take three bytes.
  out.reserve(text.size());
  for (; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (partsSurrogatePair(text, i + 1)) {
      const char32_t code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      appendUtf8(out, code);
      // Skips the low half; in D800 DC80 it would otherwise be written again as the raw byte 0x80.
      ++i;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      out += static_cast<char>(unit - kEscapeBase);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Also takes U+DC00 to U+DC7F, which would stand for ASCII bytes that utf8ToUtf16 never
      // escapes.
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace twinnow
