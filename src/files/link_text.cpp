#include "files/link_text.h"

#include <cstddef>
#include <vector>

#include "util/lower_case.h"

namespace twinnow {

namespace {

bool isSeparator(const PathRules& rules, char16_t c) {
  return c == u'/' || (!rules.isPosix() && c == u'\\');
}

// How long the head of `path` is: "C:", "\\server\share"; nothing on POSIX, where every
// absolute path begins below "/". npos for a path without a head of its family.
std::size_t headLength(const PathRules& rules, const std::u16string& path) {
  if (rules.isPosix()) return path.starts_with(u'/') ? 0 : std::u16string::npos;
  if (path.size() >= 2 && path[1] == u':') return 2;
  if (path.size() < 3 || !isSeparator(rules, path[0]) || !isSeparator(rules, path[1])) {
    return std::u16string::npos;
  }
  // Past the server's name and the share's.
  std::size_t separators = 0;
  for (std::size_t i = 2; i < path.size(); ++i) {
    if (isSeparator(rules, path[i]) && ++separators == 2) return i;
  }
  return path.size();
}

std::vector<std::u16string> namesOf(const PathRules& rules, const std::u16string& path,
                                    std::size_t from) {
  std::vector<std::u16string> names;
  std::u16string name;
  for (std::size_t i = from; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(rules, path[i])) {
      if (!name.empty()) names.push_back(std::move(name));
      name.clear();
    } else {
      name += path[i];
    }
  }
  return names;
}

}  // namespace

std::u16string relativeLinkText(const PathRules& rules, const std::u16string& linkPath,
                                const std::u16string& target) {
  const auto same = [&rules](const std::u16string& a, const std::u16string& b) {
    return rules.caseBlindNames() ? lowerCase(a) == lowerCase(b) : a == b;
  };
  const std::size_t head = headLength(rules, linkPath);
  if (head == std::u16string::npos || head != headLength(rules, target) ||
      !same(linkPath.substr(0, head), target.substr(0, head))) {
    return target;
  }
  std::vector<std::u16string> from = namesOf(rules, linkPath, head);
  const std::vector<std::u16string> to = namesOf(rules, target, head);
  if (!from.empty()) from.pop_back();  // the link's own name
  std::size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && same(from[common], to[common])) {
    ++common;
  }
  std::u16string text;
  const char16_t separator = rules.separator();
  for (std::size_t i = common; i < from.size(); ++i) text += std::u16string(u"..") + separator;
  for (std::size_t i = common; i < to.size(); ++i) {
    text += to[i];
    if (i + 1 < to.size()) text += separator;
  }
  return text;
}

}  // namespace twinnow
