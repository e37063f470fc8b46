// matchPattern against a plain dynamic-programming matcher over the pattern's elements, parsed
// separately with the rules its header gives for malformed lists. Input: the pattern, a
// newline, the text (UTF-8; invalid bytes become lone surrogates).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "util/match_pattern.h"
#include "util/utf8.h"

namespace {

// Cross-checks matchPattern on arbitrary patterns and texts. The input is cut into both, parse
// turns the pattern into a flat list of elements, and referenceMatch works through that list from
// its end, asking matchesOne about single characters. A result that differs from matchPattern's
// aborts the run. The work is bounded by elements times text length, without recursion or
// backtracking.
struct Element {
  enum Kind { kStar, kAny, kDigit, kChar, kList } kind;
  char16_t c = 0;                                       // kChar
  bool negated = false;                                 // kList
  std::vector<std::pair<char16_t, char16_t>> ranges{};  // kList: single characters as c-c
};

std::vector<Element> parse(std::u16string_view p) {
  std::vector<Element> out;
  for (std::size_t i = 0; i < p.size();) {
    const char16_t c = p[i];
    if (c == u'*') {
      out.push_back({Element::kStar});
      ++i;
    } else if (c == u'?') {
      out.push_back({Element::kAny});
      ++i;
    } else if (c == u'#') {
      out.push_back({Element::kDigit});
      ++i;
    } else if (c == u'[') {
      Element list{Element::kList};
      std::size_t body = i + 1;
      if (body < p.size() && p[body] == u'!') {
        list.negated = true;
        ++body;
      }
      // The first "]" from the body on closes the list, so "[]" is an empty list that matches no
      // character and "[!]" one that matches any single character.
      const std::size_t close = p.find(u']', body);
      if (close == std::u16string_view::npos) {  // never closed: an ordinary "["
        // Only the bracket becomes literal and parsing resumes right after it, so in "[*" the star
        // is still a wildcard.
        out.push_back({Element::kChar, c});
        ++i;
        continue;
      }
      for (std::size_t k = body; k < close;) {
        // A range needs a character on both sides of the "-" inside the list: "[a-c-e]" gives a-c,
        // then "-" and "e" singly, and "[a-]" gives "a" and "-".
        if (k + 2 < close && p[k + 1] == u'-') {
          list.ranges.emplace_back(p[k], p[k + 2]);
          k += 3;
        } else {
          list.ranges.emplace_back(p[k], p[k]);
          ++k;
        }
      }
      out.push_back(list);
      i = close + 1;
    } else {
      out.push_back({Element::kChar, c});
      ++i;
    }
  }
  return out;
}

bool matchesOne(const Element& e, char16_t c) {
  switch (e.kind) {
    case Element::kAny:
      return true;
    case Element::kDigit:
      return c >= u'0' && c <= u'9';
    case Element::kChar:
      return e.c == c;
    case Element::kList: {
      bool in = false;
      // A reversed range such as z-a holds no character.
      for (const auto& [low, high] : e.ranges) in = in || (low <= c && c <= high);
      return in != e.negated;
    }
    case Element::kStar:
      break;
  }
  return false;
}

// match[i][j]: the elements from i on match the text from j on.
bool referenceMatch(std::u16string_view text, const std::vector<Element>& elements) {
  const std::size_t n = text.size();
  std::vector<char> next(n + 1, 0);
  next[n] = 1;  // no elements match only the empty rest
  std::vector<char> row(n + 1);
  for (std::size_t i = elements.size(); i-- > 0;) {
    const Element& e = elements[i];
    if (e.kind == Element::kStar) {
      row[n] = next[n];
      // A star takes nothing (next[j]) or takes text[j] and stays (row[j + 1]), so the row is
      // filled from the right. For "*b" on "ab", "b" gives 0,1,0 and the star turns that into
      // 1,1,0: a match.
      for (std::size_t j = n; j-- > 0;) row[j] = next[j] || row[j + 1];
    } else {
      row[n] = 0;
      for (std::size_t j = 0; j < n; ++j) row[j] = matchesOne(e, text[j]) && next[j + 1];
    }
    next.swap(row);
  }
  return next[0] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Without a newline the whole input is the pattern and the text is empty; later newlines belong
  // to the text.
  const std::size_t cut = input.find('\n');
  const std::u16string pattern = twinnow::utf8ToUtf16(input.substr(0, cut));
  const std::u16string text = cut == std::string_view::npos
                                  ? std::u16string()
                                  : twinnow::utf8ToUtf16(input.substr(cut + 1));
  FUZZ_CHECK(twinnow::matchPattern(text, pattern) == referenceMatch(text, parse(pattern)));
  return 0;
}
