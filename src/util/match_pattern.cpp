#include "util/match_pattern.h"

#include <cstddef>

namespace twinnow {

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

// Whether `c` is in the list body (between "[" or "[!" and "]").
bool inList(std::u16string_view body, char16_t c) {
  std::size_t i = 0;
  while (i < body.size()) {
    if (i + 2 < body.size() && body[i + 1] == u'-') {
      if (body[i] <= c && c <= body[i + 2]) return true;
      i += 3;
    } else {
      if (body[i] == c) return true;
      ++i;
    }
  }
  return false;
}

// Tries the single-character element at pattern[p] (never "*") against `c`. `lastClose` is the
// position of the pattern's last "]" (kNone if none), so that a "[" never closed costs no scan.
// Returns the position after the element when it matches, kNone when it does not.
std::size_t matchElement(std::u16string_view pattern, std::size_t p, std::size_t lastClose,
                         char16_t c) {
  const char16_t element = pattern[p];
  switch (element) {
    case u'?':
      return p + 1;
    case u'#':
      return (c >= u'0' && c <= u'9') ? p + 1 : kNone;
    case u'[': {
      const bool negated = p + 1 < pattern.size() && pattern[p + 1] == u'!';
      const std::size_t bodyStart = p + (negated ? 2 : 1);
      if (lastClose == kNone || lastClose < bodyStart) break;  // never closed: an ordinary "["
      const std::size_t close = pattern.find(u']', bodyStart);
      const bool found = inList(pattern.substr(bodyStart, close - bodyStart), c);
      return found != negated ? close + 1 : kNone;
    }
    default:
      break;
  }
  return element == c ? p + 1 : kNone;
}

}  // namespace

bool matchPattern(std::u16string_view text, std::u16string_view pattern) {
  const std::size_t lastClose = pattern.rfind(u']');
  std::size_t t = 0;
  std::size_t p = 0;
  // The latest "*" seen and the text position it currently stands up to. Only the latest one
  // ever needs to take more text: earlier stars are fixed once a later one is reached.
  std::size_t starP = kNone;
  std::size_t starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starT = t;
      continue;
    }
    if (p < pattern.size()) {
      const std::size_t next = matchElement(pattern, p, lastClose, text[t]);
      if (next != kNone) {
        p = next;
        ++t;
        continue;
      }
    }
    if (starP == kNone) return false;
    p = starP + 1;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace twinnow
