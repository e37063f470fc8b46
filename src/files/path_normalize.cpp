#include "files/path_normalize.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "util/match_pattern.h"
#include "util/str_list.h"

namespace twinnow {

namespace {

// Self-referring or circular variables never reach a pass that changes nothing.
constexpr int kMaxExpandPasses = 32;
constexpr std::uint32_t kFirstExpandSize = 512;
constexpr std::int32_t kFoldGrowStep = 128;

std::u16string trimSpaces(const std::u16string& text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return std::u16string();
  const std::size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last - first + 1);
}

// Splits a "\\server\share..." text after the share name: head and the rest from the separator
// after the share on (empty when there is none). False when no separator follows the server.
bool splitNetworkPath(const std::u16string& text, std::u16string& head, std::u16string& rest) {
  const std::size_t afterServer = text.find(u'\\', 2);
  if (afterServer == std::u16string::npos) return false;
  const std::size_t afterShare = text.find(u'\\', afterServer + 1);
  if (afterShare == std::u16string::npos) {
    head = text;
    rest.clear();
  } else {
    head = text.substr(0, afterShare);
    rest = text.substr(afterShare);
  }
  return true;
}

// Folds "." and ".." pieces and doubled separators of a rest that begins with `sep`. ".."
// never climbs above the head; a trailing separator survives. The rest is let go once split,
// so that a long entry is not held three times over.
std::u16string foldRest(std::u16string rest, char16_t sep) {
  const std::int32_t savedStep = strListGrowStep();
  setStrListGrowStep(kFoldGrowStep);
  StrList segments;
  std::size_t start = 1;
  while (true) {
    const std::size_t end = rest.find(sep, start);
    const bool last = end == std::u16string::npos;
    const std::u16string_view piece =
        std::u16string_view(rest).substr(start, last ? std::u16string::npos : end - start);
    if (piece == u"..") {
      if (!segments.empty()) segments.takeLast();
    } else if (piece == u".") {
      // dropped
    } else if (!piece.empty() || last) {
      // The empty piece after a final separator keeps that separator.
      segments.append(std::u16string(piece));
    }
    if (last) break;
    start = end + 1;
  }
  std::u16string().swap(rest);
  std::size_t length = 0;
  for (std::int32_t i = 0; i <= segments.lastIndex(); ++i) length += 1 + segments[i].size();
  std::u16string folded;
  folded.reserve(length);
  for (std::int32_t i = 0; i <= segments.lastIndex(); ++i) {
    folded += sep;
    folded += segments[i];
  }
  setStrListGrowStep(savedStep);
  return folded;
}

// Joins head and a rest still to be folded. A rest that lost its leading separator (a leading
// part read from an unusual current folder) gets one, so that no character is cut off.
std::u16string foldJoin(const std::u16string& head, std::u16string rest, char16_t sep) {
  if (rest.empty()) return head;
  if (rest.front() != sep) rest.insert(rest.begin(), sep);
  if (head.empty()) return foldRest(std::move(rest), sep);
  return head + foldRest(std::move(rest), sep);
}

// "~" alone or before "/" stands for HOME.
bool startsAtHome(const std::u16string& text) {
  return !text.empty() && text[0] == u'~' && (text.size() == 1 || text[1] == u'/');
}

// The home folder put for a leading "~"; kept when HOME is unset or empty.
std::u16string expandHome(FileSystem& fs, const std::u16string& text) {
  if (!startsAtHome(text)) return text;
  const std::u16string reference = u"%HOME%";
  std::uint32_t room = kFirstExpandSize;
  const std::u16string home = expandEnvStrings(fs, reference, room);
  if (room == 0 || home.empty() || home == reference) return text;
  return home + text.substr(1);
}

std::u16string resolvePosix(FileSystem& fs, std::u16string text) {
  std::u16string rest = startsAtHome(text) ? expandHome(fs, text) : std::move(text);
  if (rest.empty() || rest[0] != u'/') rest = getCurDir(fs) + rest;
  std::u16string folded = foldJoin(std::u16string(), std::move(rest), u'/');
  // Climbing to the top or folding to nothing leaves the root.
  return folded.empty() ? std::u16string(u"/") : folded;
}

std::u16string upperAscii(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

// The NT family takes "/" for "\" as the system does; also in the long-path form, which the
// system reads as given, since no Windows file system allows "/" in a name, and so that a
// path resolves the same again once its prefix is gone. The 9x family's rules keep "/" a
// character of a name.
std::u16string ntSeparators(std::u16string text) {
  std::replace(text.begin(), text.end(), u'/', u'\\');
  return text;
}

bool setCurrentDirectory(FileSystem& fs, const std::u16string& path) {
  return fs.platform().setCurrentFolder(path).ok();
}

}  // namespace

std::u16string normalizePath(FileSystem& fs, const std::u16string& text, bool bTrim) {
  std::u16string path = bTrim ? trimSpaces(text) : text;
  path = expandEnv(fs, path);
  // On POSIX the entry's text is handed on rather than copied: an entry may be long.
  path = !path.empty() && fs.rules().isPosix() ? resolvePosix(fs, std::move(path))
                                               : resolvePath(fs, path);
  return fs.rules().longForm(path);
}

std::u16string expandEnv(FileSystem& fs, const std::u16string& text) {
  // Later passes start from the room the previous one needed.
  std::uint32_t room = kFirstExpandSize;
  // The first pass reads `text` itself rather than a copy of it.
  std::u16string current = expandEnvStrings(fs, text, room);
  if (room == 0) return text;
  if (current == text) return current;
  for (int pass = 1; pass < kMaxExpandPasses; ++pass) {
    std::u16string buffer = expandEnvStrings(fs, current, room);
    // The platform refused (the text grew too long): keep the last good pass.
    if (room == 0) return current;
    if (buffer == current) return buffer;
    current = std::move(buffer);
  }
  return current;
}

std::u16string expandEnvStrings(FileSystem& fs, const std::u16string& text, std::uint32_t& room) {
  std::u16string expanded;
  if (!fs.platform().expandEnvironment(text, &room, &expanded).ok()) {
    room = 0;
    return text;
  }
  return expanded;
}

std::u16string resolvePath(FileSystem& fs, const std::u16string& text) {
  if (text.empty()) return getCurDir(fs);
  if (fs.rules().isPosix()) return resolvePosix(fs, text);

  const std::u16string plain =
      fs.rules().plainForm(fs.rules().family() == PathFamily::kNt ? ntSeparators(text) : text);
  std::u16string head;
  std::u16string rest;
  if (plain.starts_with(u"\\\\")) {
    if (!splitNetworkPath(plain, head, rest)) return std::u16string();
  } else {
    const std::u16string current = getCurDir(fs);
    std::u16string leading;
    if (matchPattern(std::u16string_view(plain).substr(0, 2), u"[A-Za-z]:")) {
      head = plain.substr(0, 2);
      rest = plain.substr(2);
      setCurDrive(fs, plain);
      const std::u16string driveFolder = getCurDir(fs);
      setCurDir(fs, current);
      leading = driveFolder.size() > 2 ? driveFolder.substr(2) : std::u16string();
    } else if (current.starts_with(u"\\\\")) {
      rest = plain;
      if (!splitNetworkPath(current, head, leading)) {
        head = current;
        leading.clear();
      }
    } else if (current.size() >= 2 && current[1] == u':') {
      rest = plain;
      head = current.substr(0, 2);
      leading = current.substr(2);
    } else {
      // An unreadable current folder ("\"): no head to take from it.
      rest = plain;
      leading = current;
    }
    if (!rest.starts_with(u'\\')) rest = leading + rest;
  }
  return foldJoin(head, rest, u'\\');
}

std::u16string getCurDir(FileSystem& fs) {
  const PathRules& rules = fs.rules();
  std::u16string text;
  if (!fs.platform().currentFolder(&text).ok()) return std::u16string(1, rules.separator());
  return rules.addSeparator(rules.plainForm(text));
}

bool setCurDir(FileSystem& fs, const std::u16string& path) {
  if (path.empty()) return false;
  return setCurrentDirectory(fs, fs.rules().plainForm(fs.rules().addSeparator(path)));
}

bool setCurDrive(FileSystem& fs, const std::u16string& path) {
  // No drives on POSIX.
  if (path.empty() || fs.rules().isPosix()) return false;
  const std::u16string plain = fs.rules().plainForm(path);
  return setCurrentDirectory(fs, upperAscii(plain.substr(0, 2)));
}

bool setEnv(FileSystem& fs, const std::u16string& name, const std::u16string& value) {
  return fs.platform().setEnvironmentVariable(name, value).ok();
}

}  // namespace twinnow
