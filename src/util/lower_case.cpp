#include "util/lower_case.h"

#include <array>

namespace twinnow {

namespace {

// The table covers U+0000 to U+052F (ASCII up to the end of Cyrillic Supplement); every code
// unit above it is its own lower case. The mappings are Unicode's simple lower-case mappings
// of these blocks, fixed here so that patterns match the same way on every platform.
constexpr char16_t kTableEnd = 0x0530;
using Table = std::array<char16_t, kTableEnd>;

// Upper case at even codes, lower at the next odd one, from `first` to `last` inclusive.
constexpr void evenPairs(Table& t, char16_t first, char16_t last) {
  for (char16_t c = first; c <= last; c += 2) t[c] = static_cast<char16_t>(c + 1);
}
// Upper case at odd codes, lower at the next even one.
constexpr void oddPairs(Table& t, char16_t first, char16_t last) { evenPairs(t, first, last); }
// A run of upper-case letters whose lower case lies `offset` above.
constexpr void shiftRun(Table& t, char16_t first, char16_t last, char16_t offset) {
  for (char16_t c = first; c <= last; ++c) t[c] = static_cast<char16_t>(c + offset);
}

constexpr Table buildTable() {
  Table t{};
  for (std::size_t c = 0; c < t.size(); ++c) t[c] = static_cast<char16_t>(c);
  // ASCII and Latin-1 Supplement (U+00D7, the multiplication sign, is no letter).
  shiftRun(t, u'A', u'Z', 0x20);
  shiftRun(t, 0x00C0, 0x00D6, 0x20);
  shiftRun(t, 0x00D8, 0x00DE, 0x20);
  // Latin Extended-A.
  evenPairs(t, 0x0100, 0x012E);
  t[0x0130] = u'i';  // capital I with dot above
  evenPairs(t, 0x0132, 0x0136);
  oddPairs(t, 0x0139, 0x0147);
  evenPairs(t, 0x014A, 0x0176);
  t[0x0178] = 0x00FF;  // capital Y with diaeresis
  oddPairs(t, 0x0179, 0x017D);
  // Greek and Coptic.
  evenPairs(t, 0x0370, 0x0372);
  t[0x0376] = 0x0377;
  t[0x037F] = 0x03F3;
  t[0x0386] = 0x03AC;
  shiftRun(t, 0x0388, 0x038A, 0x25);
  t[0x038C] = 0x03CC;
  shiftRun(t, 0x038E, 0x038F, 0x3F);
  shiftRun(t, 0x0391, 0x03A1, 0x20);
  shiftRun(t, 0x03A3, 0x03AB, 0x20);
  t[0x03CF] = 0x03D7;
  evenPairs(t, 0x03D8, 0x03EE);
  t[0x03F4] = 0x03B8;
  t[0x03F7] = 0x03F8;
  t[0x03F9] = 0x03F2;
  t[0x03FA] = 0x03FB;
  shiftRun(t, 0x03FD, 0x03FF, static_cast<char16_t>(0x037B - 0x03FD));
  // Cyrillic and Cyrillic Supplement.
  shiftRun(t, 0x0400, 0x040F, 0x50);
  shiftRun(t, 0x0410, 0x042F, 0x20);
  evenPairs(t, 0x0460, 0x0480);
  evenPairs(t, 0x048A, 0x04BE);
  t[0x04C0] = 0x04CF;
  oddPairs(t, 0x04C1, 0x04CD);
  evenPairs(t, 0x04D0, 0x052E);
  return t;
}

constexpr Table kLower = buildTable();

}  // namespace

std::u16string lowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c < kTableEnd) c = kLower[c];
  }
  return out;
}

}  // namespace twinnow
