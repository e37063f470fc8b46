#include "model/add_rule.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "util/lower_case.h"
#include "util/path_helpers.h"

namespace twinnow {

namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool isDriveLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A folder entry that names a root: separators only ("/", "\", "\\"), or a drive letter, a
// colon and one separator, also behind the long-path prefix. Leading blanks are ignored, as
// the run trims them.
bool namesRoot(const std::u16string& text) {
  std::u16string_view rest(text);
  rest.remove_prefix(std::min(rest.find_first_not_of(u' '), rest.size()));
  if (rest.empty()) return false;
  if (rest.find_first_not_of(u"\\/") == std::u16string_view::npos) return true;
  constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
  if (rest.substr(0, kLongPrefix.size()) == kLongPrefix) rest.remove_prefix(kLongPrefix.size());
  return rest.size() == 3 && isDriveLetter(rest[0]) && rest[1] == u':' && isSeparator(rest[2]);
}

}  // namespace

AddDecision decideAdd(const std::u16string& typed,
                      const std::function<bool(const std::u16string&)>& listed,
                      const PathRules& rules) {
  AddDecision decision;
  if (typed.empty()) return decision;

  const bool pattern = typed[0] == u'+' || typed[0] == u'-';
  std::u16string text = pattern || !rules.keepsEntryCase() ? lowerCase(typed) : typed;
  // Only a text that ends in a separator can lose one; the others are not copied again.
  if (isSeparator(text.back()) && text[0] != u'-' && !(!pattern && namesRoot(text))) {
    text = rules.cutSeparator(text);
  }

  decision.outcome = listed(text) ? AddOutcome::kPresent : AddOutcome::kAppend;
  decision.entry = std::move(text);
  return decision;
}

}  // namespace twinnow
