#include "files/hold_name.h"

#include <cstdio>

namespace twinnow {

namespace {

constexpr std::u16string_view kHoldPrefix = u".twinnow-wipe-";

// Reads the digits of `base` at the start of `text` (at least one, at most `longest`) into
// `*value` and drops them; false for none or too many.
bool takeNumber(std::u16string_view& text, unsigned base, std::size_t longest,
                std::uint64_t* value) {
  std::size_t used = 0;
  std::uint64_t number = 0;
  for (; used < text.size(); ++used) {
    const char16_t c = text[used];
    unsigned digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = static_cast<unsigned>(c - u'0');
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = static_cast<unsigned>(c - u'a') + 10;
    } else {
      break;
    }
    number = number * base + digit;
  }
  if (used == 0 || used > longest) return false;
  text.remove_prefix(used);
  *value = number;
  return true;
}

}  // namespace

std::string holdFolderName(std::uint64_t pid, std::uint64_t ticks, std::uint64_t counter) {
  char text[80];
  std::snprintf(text, sizeof text, ".twinnow-wipe-%llu-%llx-%llx",
                static_cast<unsigned long long>(pid), static_cast<unsigned long long>(ticks),
                static_cast<unsigned long long>(counter));
  return text;
}

bool parseHoldFolderName(std::u16string_view name, std::uint64_t* pid) {
  if (!name.starts_with(kHoldPrefix)) return false;
  name.remove_prefix(kHoldPrefix.size());
  std::uint64_t number = 0;
  std::uint64_t ignored = 0;
  // Process ids fit in 32 bits everywhere; the other two are 64-bit numbers.
  if (!takeNumber(name, 10, 10, &number) || number == 0 || number > 0xFFFFFFFFu) return false;
  if (name.empty() || name.front() != u'-') return false;
  name.remove_prefix(1);
  if (!takeNumber(name, 16, 16, &ignored) || name.empty() || name.front() != u'-') return false;
  name.remove_prefix(1);
  if (!takeNumber(name, 16, 16, &ignored) || !name.empty()) return false;
  *pid = number;
  return true;
}

}  // namespace twinnow
