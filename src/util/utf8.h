#ifndef TWINNOW_UTIL_UTF8_H_
#define TWINNOW_UTIL_UTF8_H_

#include <string>
#include <string_view>

namespace twinnow {

// UTF-8 bytes to UTF-16. Every byte that is not part of a valid UTF-8 sequence (a stray
// continuation byte, a truncated sequence, an overlong form, an encoded surrogate, a value
// above U+10FFFF, the bytes C0, C1, F5 to FF) becomes one lone surrogate: byte b (always 0x80
// or above) becomes U+DC00 + b, so U+DC80 for 0x80 up to U+DCFF for 0xFF. Valid UTF-8 never
// yields those units, so any byte string survives utf16ToUtf8(utf8ToUtf16(s)) == s.
std::u16string utf8ToUtf16(std::string_view bytes);
// UTF-16 to UTF-8; lone surrogates U+DC80..U+DCFF turn back into their bytes, other lone
// surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// The bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069):
// invisible themselves, they reorder the text around them, so that "bidi", U+202E, "exe.txt"
// is drawn as "biditxt.exe". The window shows them as symbols, the scanner quotes them.
inline bool isBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The two halves of a UTF-16 surrogate pair.
inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether cutting `text` before index `at` would part a surrogate pair.
inline bool partsSurrogatePair(std::u16string_view text, std::size_t at) {
  return at > 0 && at < text.size() && isHighSurrogate(text[at - 1]) && isLowSurrogate(text[at]);
}

// Shorthand for literals and tests: ASCII/UTF-8 text to UTF-16.
inline std::u16string u16(std::string_view utf8) { return utf8ToUtf16(utf8); }

}  // namespace twinnow

#endif  // TWINNOW_UTIL_UTF8_H_
