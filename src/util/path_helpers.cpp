/*
 * Works on the text of a path alone, never asking the disk about it. toLongPath and fromLongPath
 * share the two prefixes below, so that one undoes the other.
 */
#include "util/path_helpers.h"

namespace twinnow {

namespace {

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
constexpr std::u16string_view kLongUncPrefix = u"\\\\?\\UNC";

bool startsWith(const std::u16string& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

std::u16string toLongPath(const std::u16string& text, bool bIsNT) {
  if (!bIsNT || text.empty() || startsWith(text, kLongPrefix)) return text;
  // The UNC prefix has no backslash at its end, so one of the text's two is kept: "\\server\share"
  // becomes "\\?\UNC\server\share".
  if (startsWith(text, u"\\\\")) return std::u16string(kLongUncPrefix) + text.substr(1);
  return std::u16string(kLongPrefix) + text;
}

// The UNC prefix begins with the shorter one, so it must be tested first; otherwise
// "\\?\UNC\server" would come back as "UNC\server".
std::u16string fromLongPath(const std::u16string& text, bool bIsNT) {
  if (!bIsNT) return text;
  // Built front to back: prepending to the rest trips a false -Wrestrict in GCC 12 at -O3.
  if (startsWith(text, kLongUncPrefix)) {
    return std::u16string(u"\\").append(text, kLongUncPrefix.size());
  }
  if (startsWith(text, kLongPrefix)) return text.substr(kLongPrefix.size());
  return text;
}

std::u16string addSlash(const std::u16string& text) {
  if (!text.empty() && (text.back() == u'\\' || text.back() == u'/')) return text;
  return text + (text.find(u'/') != std::u16string::npos ? u'/' : u'\\');
}

std::u16string cutSlash(const std::u16string& text) {
  if (!text.empty() && (text.back() == u'\\' || text.back() == u'/')) {
    // A root loses its separator too: "C:\" becomes "C:", and "\" becomes the empty text.
    return text.substr(0, text.size() - 1);
  }
  return text;
}

std::u16string cutNul(const std::u16string& text) {
  const std::size_t nul = text.find(u'\0');
  return nul == std::u16string::npos ? text : text.substr(0, nul);
}

}  // namespace twinnow
