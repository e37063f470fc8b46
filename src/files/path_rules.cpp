/*
 * Picks per path family between the shared path helpers and a plain "/" rule, keeping no state
 * beyond the family.
 */
#include "files/path_rules.h"

#include "util/path_helpers.h"

namespace twinnow {

std::u16string PathRules::longForm(const std::u16string& path) const {
  return toLongPath(path, usesLongForm());
}

std::u16string PathRules::plainForm(const std::u16string& path) const {
  return fromLongPath(path, usesLongForm());
}

std::u16string PathRules::addSeparator(const std::u16string& text) const {
  if (!isPosix()) return addSlash(text);
  // Empty text becomes "/".
  if (!text.empty() && text.back() == u'/') return text;
  return text + u'/';
}

std::u16string PathRules::cutSeparator(const std::u16string& text) const {
  // Checked first because cutSlash would also take a final "\", which on POSIX belongs to the
  // name.
  if (isPosix() && (text.empty() || text.back() != u'/')) return text;
  return cutSlash(text);
}

std::size_t PathRules::lastSeparator(const std::u16string& path) const {
  return isPosix() ? path.rfind(u'/') : path.find_last_of(u"\\/");
}

std::u16string PathRules::rootPrefix(const std::u16string& root) const {
  // Without this, POSIX would yield "/", the prefix of every absolute path.
  if (root.empty()) return {};
  return longForm(addSeparator(root));
}

}  // namespace twinnow
