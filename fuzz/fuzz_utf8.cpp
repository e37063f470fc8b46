// UTF-8/UTF-16 conversion: every byte string survives utf8 -> utf16 -> utf8 (invalid bytes as
// lone surrogates U+DC80..U+DCFF and nothing else lone); the same bytes read as UTF-16 code
// units survive utf16 -> utf8 -> utf16 whenever they hold no lone surrogate.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/utf8.h"

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Lone surrogates in `text`, except those of the byte escapes when `allowEscapes`.
bool hasLoneSurrogate(std::u16string_view text, bool allowEscapes) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
      ++i;
    } else if (isHigh(text[i]) || isLow(text[i])) {
      if (!allowEscapes || text[i] < 0xDC80 || text[i] > 0xDCFF) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = twinnow::utf8ToUtf16(bytes);
  if (hasLoneSurrogate(wide, true)) std::abort();
  if (twinnow::utf16ToUtf8(wide) != bytes) std::abort();

  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::string narrow = twinnow::utf16ToUtf8(units);
  if (!hasLoneSurrogate(units, false) && twinnow::utf8ToUtf16(narrow) != units) std::abort();
  return 0;
}
