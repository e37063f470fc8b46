// UTF-8/UTF-16 conversion: every byte string survives utf8 -> utf16 -> utf8 (invalid bytes as
// lone surrogates U+DC80..U+DCFF and nothing else lone, and well-formed input without any); the
// same bytes read as UTF-16 code units survive utf16 -> utf8 -> utf16 whenever they hold no lone
// surrogate.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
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

// Well-formed UTF-8, judged by each sequence's value: the shortest form, no surrogate, at
// most U+10FFFF.
bool wellFormed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    if (length == 0 || lead > 0xF7 || i + length > bytes.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = twinnow::utf8ToUtf16(bytes);
  FUZZ_CHECK(!hasLoneSurrogate(wide, true));
  // Escapes stand only for bytes of ill-formed input.
  FUZZ_CHECK(!wellFormed(bytes) || !hasLoneSurrogate(wide, false));
  FUZZ_CHECK(twinnow::utf16ToUtf8(wide) == bytes);

  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::string narrow = twinnow::utf16ToUtf8(units);
  FUZZ_CHECK(hasLoneSurrogate(units, false) || twinnow::utf8ToUtf16(narrow) == units);
  return 0;
}
