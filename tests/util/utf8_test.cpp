/*
 * Checks a UTF-8 to UTF-16 conversion that loses no bytes. A byte that is not part of a valid
 * sequence becomes the lone surrogate U+DC00 plus its value, and the way back turns that surrogate
 * into the byte again. Tables cover the edges of the encoding in both directions, and a random run
 * covers mixtures of good and bad bytes.
 */
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace twinnow {
namespace {

// Spells bytes for failure messages, since invalid UTF-8 may not print: C3 A4 gives "c3 a4 ". The
// loop variable is unsigned so that bytes from 80 up give a valid digit index.
std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    static const char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ' ';
  }
  return out;
}

TEST(Utf8Test, DecodesValidAndEscapesInvalidBytes) {
  const struct {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"", u""},
      {"plain/ascii", u"plain/ascii"},
      {"\xC3\xA4", u"\u00e4"},
      {"\xE2\x82\xAC", u"\u20ac"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBF", u"\uffff"},
      {"\x80", u"\xdc80"},                                // stray continuation byte
      {"\xFF", u"\xdcff"},                                // never in UTF-8
      {"a\xC3", u"a\xdcc3"},                              // truncated at the end
      {"\xE2\x82z", u"\xdce2\xdc82z"},                    // truncated before ASCII
      {"\xC0\xAF", u"\xdcc0\xdcaf"},                      // overlong "/"
      {"\xE0\x80\xAF", u"\xdce0\xdc80\xdcaf"},            // overlong, three bytes
      {"\xF0\x80\x80\xAF", u"\xdcf0\xdc80\xdc80\xdcaf"},  // overlong, four bytes
      {"\xED\xA0\x80", u"\xdced\xdca0\xdc80"},            // encoded surrogate U+D800
      {"\xED\xB2\x80", u"\xdced\xdcb2\xdc80"},            // encoded U+DC80 itself
      {"\xF4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},  // above U+10FFFF
      {"\xF5\x80\x80\x80", u"\xdcf5\xdc80\xdc80\xdc80"},  // lead byte above F4
      {"\xC3\xC3\xA4", u"\xdcc3\u00e4"},                  // bad lead, then a good pair
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8ToUtf16(c.bytes), c.expected) << hex(c.bytes);
    // The same row read backwards: U+DC80 must give the byte 80 and not a three-byte sequence.
    EXPECT_EQ(utf16ToUtf8(c.expected), c.bytes) << hex(c.bytes);
  }
}

TEST(Utf8Test, OtherLoneSurrogatesBecomeReplacementCharacter) {
  EXPECT_EQ(utf16ToUtf8(u"\xd800"), "\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(u"a\xd83dz"), "a\xEF\xBF\xBDz");
  // U+DC7F and U+DD00 lie just outside the range DC80 to DCFF that stands for raw bytes, so they
  // have no byte to return to.
  EXPECT_EQ(utf16ToUtf8(u"\xdc00\xdc7f\xdd00"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(u"\xd83d\xde00"), "\xF0\x9F\x98\x80");
}

TEST(Utf8Test, AnyByteStringSurvivesTheRoundTrip) {
  // The fixed seed gives the same strings on each run, so a failure can be repeated.
  std::mt19937 rng(2024);
  // Bias towards bytes that start or continue sequences, where the faults hide.
  const unsigned char interesting[] = {0x00, 0x2F, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                       0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x90, 0x8F};
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 0 to 11, which includes the empty string and sequences cut off at the end.
    std::string bytes(rng() % 12, '\0');
    for (char& b : bytes) {
      // One draw serves both choices: the lowest bit picks between the table and a plain random
      // byte, and higher bits pick the value.
      const unsigned pick = rng();
      b = static_cast<char>((pick & 1) ? interesting[(pick >> 1) % sizeof(interesting)]
                                       : (pick >> 8) & 0xFF);
    }
    ASSERT_EQ(utf16ToUtf8(utf8ToUtf16(bytes)), bytes) << hex(bytes);
  }
}

}  // namespace
}  // namespace twinnow
