/*
 * Checks matchPattern in two ways: against tables of cases with known answers, and against a slow
 * but simple reference on random input. The tables go through checkCases and cover ordinary
 * elements and malformed patterns. Other tests call the matcher directly, for code units beyond
 * ASCII and for texts long enough to show up a matcher that tries too many splits. The reference
 * receives the pattern already cut into elements, so it shares no parsing with the code under
 * test.
 */
#include "util/match_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "util/utf8.h"

namespace twinnow {
namespace {

// The text comes first and the pattern second, in the order matchPattern takes them.
struct MatchCase {
  const char* text;
  const char* pattern;
  bool expected;
};

// Uses EXPECT so that the remaining rows still run after a failure, and prints the row because
// they all fail at the same source line.
void checkCases(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    EXPECT_EQ(matchPattern(u16(c.text), u16(c.pattern)), c.expected)
        << "text '" << c.text << "' pattern '" << c.pattern << "'";
  }
}

// A pattern must cover the whole text, so "ab" and "bc" both fail on "abc". A star may have to
// give up its first fit: in "abcbc" against "*bc" it cannot stop after "a", as "bc" would be left
// over, and has to take "abc".
TEST(MatchPatternTest, ElementsAndWholeTextRule) {
  checkCases({
      {"", "*", true},
      {"", "?", false},
      {"", "", true},
      {"a", "", false},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"abc", "bc", false},
      {"abc", "ABC", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abc", "a*", true},
      {"abc", "*c", true},
      {"abc", "*b*", true},
      {"abc", "a*b*c*", true},
      {"abc", "a***c", true},
      {"abcbc", "*bc", true},
      {"abcbd", "*bc", false},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*pi*x", false},
      {"c:\\windows\\win.ini", "*.ini", true},
      {"c:\\windows\\win.ini.bak", "*.ini", false},
      {"c:\\windows\\WIN.INI", "*.ini", false},
      {"d:\\pics\\thumbs.db", "*\\thumbs.db", true},
      {"d:\\pics\\old-thumbs.db", "*\\thumbs.db", false},
      {"d:\\temp\\x.txt", "*\\temp\\*", true},
      {"d:\\temporary\\x.txt", "*\\temp\\*", false},
      {"c:", "[A-Za-z]:", true},
      {"C:", "[A-Za-z]:", true},
      {"1:", "[A-Za-z]:", false},
      {"\\\\", "[A-Za-z]:", false},
      {"file7.txt", "file#.txt", true},
      {"filex.txt", "file#.txt", false},
      {"file12.txt", "file#.txt", false},
      {"b", "[a-d]", true},
      {"e", "[a-d]", false},
      {"f", "[!e-g]", false},
      {"h", "[!e-g]", true},
      {"x", "[xyz]", true},
      {"w", "[xyz]", false},
      {"xy", "[xyz]", false},
      {"ab7", "[a-c]?#", true},
  });
}

// The first two checks differ only in case: U+00E4 lies in the range and its capital U+00C4 below
// it, so no case folding takes place.
TEST(MatchPatternTest, ComparesByCodeUnit) {
  EXPECT_TRUE(matchPattern(u"\u00e4", u"[\u00e0-\u00ff]"));
  EXPECT_FALSE(matchPattern(u"\u00c4", u"[\u00e0-\u00ff]"));
  EXPECT_TRUE(matchPattern(u"\u0436.txt", u"?.txt"));
  // A character outside the BMP is two code units.
  EXPECT_TRUE(matchPattern(u"\U0001F600", u"??"));
  EXPECT_FALSE(matchPattern(u"\U0001F600", u"?"));
  EXPECT_FALSE(matchPattern(u"\u0663", u"#"));  // only "0" to "9" are digits
}

// The fixed meanings of patterns no caller relies on; each must also stay inside the pattern.
TEST(MatchPatternTest, MalformedPatternsHaveFixedMeanings) {
  // Two rows worth tracing: "[a-c-e]" reads as the range a to c, then "-" and "e" by themselves,
  // so "d" is not in it. "[+--]" is the range from "+" to "-", and the comma lies between them.
  checkCases({
      // A "[" never closed is an ordinary character.
      {"[", "[", true},
      {"[a", "[a", true},
      {"a", "[a", false},
      {"[!", "[!", true},
      {"[a-", "[a-", true},
      {"x[ab", "*[ab", true},
      {"a", "*[", false},
      // The empty list matches nothing; its negation matches any one character.
      {"a", "[]", false},
      {"", "[]", false},
      {"a", "[!]", true},
      {"", "[!]", false},
      // A list ends at the first "]", and a "]" outside a list is ordinary.
      {"]", "[]]", false},
      {"a]", "[a]]", true},
      {"]", "]", true},
      {"a]", "a]", true},
      // A high-to-low range holds nothing.
      {"m", "[z-a]", false},
      {"z", "[z-a]", false},
      {"m", "[!z-a]", true},
      {"b", "[z-ab]", true},
      // A "-" that does not join two characters is itself.
      {"-", "[-a]", true},
      {"-", "[a-]", true},
      {"b", "[a-]", false},
      {"-", "[a-c-e]", true},
      {"e", "[a-c-e]", true},
      {"d", "[a-c-e]", false},
      {"-", "[!-]", false},
      {"+", "[!-]", true},
      // A range may start or end at "-".
      {",", "[+--]", true},
      // "!" other than first, and "[" inside a list, are ordinary.
      {"!", "[a!]", true},
      {"b", "[a!]", false},
      {"!", "[!!]", false},
      {"a", "[!!]", true},
      {"[", "[[]", true},
      {"[", "[![]", false},
  });
}

// Fifty stars can share out 100000 letters in a vast number of ways; a matcher that tried them all
// would not finish on the failing pattern that ends in "*b". The last pattern has 200 unclosed
// brackets, which count as ordinary characters, so the first "a" already fails.
TEST(MatchPatternTest, LongTextsAndManyStarsGiveTheRightAnswer) {
  const std::u16string longText(100000, u'a');
  EXPECT_TRUE(matchPattern(longText, std::u16string(100, u'*')));
  EXPECT_TRUE(matchPattern(longText, u"*a"));
  EXPECT_FALSE(matchPattern(longText, u"*b"));
  std::u16string starred;
  for (int i = 0; i < 50; ++i) starred += u"*a";
  EXPECT_TRUE(matchPattern(longText, starred));
  EXPECT_FALSE(matchPattern(longText, starred + u"*b"));
  EXPECT_FALSE(matchPattern(longText, std::u16string(200, u'[') + u"*"));
}

// Straightforward table-filling reference for the well-formed subset used below.
bool referenceMatch(const std::u16string& text, const std::vector<std::u16string>& elements) {
  const std::size_t n = text.size();
  // can[e][t] says whether the elements from e on match the text from t on. The extra row and
  // column stand for no elements left and no text left.
  std::vector<std::vector<bool>> can(elements.size() + 1, std::vector<bool>(n + 1, false));
  can[elements.size()][n] = true;
  // Both loops run backwards because a cell reads the row below and, for a star, the next cell of
  // its own row.
  for (std::size_t e = elements.size(); e-- > 0;) {
    for (std::size_t t = n + 1; t-- > 0;) {
      const std::u16string& el = elements[e];
      if (el == u"*") {
        // The star either takes nothing more, or takes one unit and stays in place. For "ab"
        // against "*b", can[1][1] is true, which makes can[0][1] and then can[0][0] true.
        can[e][t] = can[e + 1][t] || (t < n && can[e][t + 1]);
      } else if (t < n) {
        bool one = false;
        if (el == u"?") {
          one = true;
        } else if (el == u"[ab]") {
          one = text[t] == u'a' || text[t] == u'b';
        } else if (el == u"[!a]") {
          one = text[t] != u'a';
        } else {
          one = text[t] == el[0];
        }
        // Reached only with a unit left to take; at the end of the text the cell keeps its initial
        // false.
        can[e][t] = one && can[e + 1][t + 1];
      }
    }
  }
  return can[0][0];
}

TEST(MatchPatternTest, AgreesWithReferenceOnRandomPatterns) {
  // Each piece is a complete element, so joining them never makes a malformed pattern or changes
  // where elements begin and end.
  const std::vector<std::u16string> pieces = {u"a", u"b", u"c", u"*", u"?", u"[ab]", u"[!a]"};
  // A fixed seed and plain remainders give the same rounds on every run, so a failure can be
  // repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    // Zero to six elements against texts of zero to eight letters from a to c: short enough that
    // matches are common and the empty pattern and empty text occur too.
    std::vector<std::u16string> elements(rng() % 7);
    std::u16string pattern;
    for (auto& el : elements) {
      el = pieces[rng() % pieces.size()];
      pattern += el;
    }
    std::u16string text(rng() % 9, u'a');
    for (char16_t& c : text) c = static_cast<char16_t>(u'a' + rng() % 3);
    ASSERT_EQ(matchPattern(text, pattern), referenceMatch(text, elements))
        << utf16ToUtf8(text) << " / " << utf16ToUtf8(pattern);
  }
}

}  // namespace
}  // namespace twinnow
