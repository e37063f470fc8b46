#include "files/path_normalize.h"

#include <algorithm>
#include <string_view>

#include "util/match_pattern.h"
#include "util/path_helpers.h"
#include "util/str_list.h"

namespace twinnow {

namespace {

// Self-referring or circular variables never reach a pass that changes nothing.
constexpr int kMaxExpandPasses = 32;
constexpr std::uint32_t kFirstExpandSize = 512;
// Room GetCurrentDirectory gets first: MAX_PATH characters plus the NUL.
constexpr std::uint32_t kCurDirSize = 261;
// The current folder may change between two calls; give up after a few growths.
constexpr int kMaxCurDirCalls = 8;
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
// never climbs above the head; a trailing separator survives.
std::u16string foldRest(const std::u16string& rest, char16_t sep) {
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
  std::u16string folded;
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
  return head + foldRest(rest, sep);
}

// One expansion with a buffer of `size` units, asked again with the size the platform reported
// when that was too small, and cut to the reported length. `reported` 0: the platform refused.
std::u16string expandFitted(FileSystem& fs, const std::u16string& text, std::uint32_t size,
                            std::uint32_t& reported) {
  std::u16string buffer = expandEnvStrings(fs, text, size, reported);
  if (reported > size) buffer = expandEnvStrings(fs, text, reported, reported);
  if (reported != 0) buffer.resize(std::min<std::size_t>(buffer.size(), reported - 1));
  return buffer;
}

// "~" alone or before "/" stands for HOME; kept when HOME is unset or empty.
std::u16string expandHome(FileSystem& fs, const std::u16string& text) {
  if (text.empty() || text[0] != u'~' || (text.size() > 1 && text[1] != u'/')) return text;
  const std::u16string reference = u"%HOME%";
  std::uint32_t reported = 0;
  const std::u16string home = expandFitted(fs, reference, kFirstExpandSize, reported);
  if (reported == 0 || home.empty() || home == reference) return text;
  return home + text.substr(1);
}

std::u16string resolvePosix(FileSystem& fs, const std::u16string& text) {
  std::u16string rest = expandHome(fs, text);
  if (rest.empty() || rest[0] != u'/') rest = getCurDir(fs) + rest;
  const std::u16string folded = foldJoin(std::u16string(), rest, u'/');
  // Climbing to the top or folding to nothing leaves the root.
  return folded.empty() ? std::u16string(u"/") : folded;
}

std::u16string upperAscii(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

bool setCurrentDirectory(FileSystem& fs, const std::u16string& path) {
  Platform& platform = fs.platform();
  if (fs.bIsNT()) return platform.setCurrentDirectoryW(path);
  return platform.setCurrentDirectoryA(platform.toNarrow(path));
}

}  // namespace

std::u16string normalizePath(FileSystem& fs, const std::u16string& text, bool bTrim) {
  std::u16string path = bTrim ? trimSpaces(text) : text;
  path = expandEnv(fs, path);
  path = resolvePath(fs, path);
  return toLongPath(path, fs.bIsNT());
}

std::u16string expandEnv(FileSystem& fs, const std::u16string& text) {
  std::uint32_t size = kFirstExpandSize;
  std::u16string current = text;
  for (int pass = 0; pass < kMaxExpandPasses; ++pass) {
    std::uint32_t reported = 0;
    std::u16string buffer = expandFitted(fs, current, size, reported);
    // The platform refused (the text grew too long): keep the last good pass.
    if (reported == 0) return current;
    size = reported;
    if (buffer == current) return buffer;
    current = std::move(buffer);
  }
  return current;
}

std::u16string expandEnvStrings(FileSystem& fs, const std::u16string& text, std::uint32_t size,
                                std::uint32_t& reported) {
  Platform& platform = fs.platform();
  if (fs.bIsNT()) {
    std::u16string buffer(static_cast<std::size_t>(size) + 1, u'\0');
    reported = platform.expandEnvironmentStringsW(text, buffer, size);
    return cutNul(buffer);
  }
  std::string buffer(size, '\0');
  reported = platform.expandEnvironmentStringsA(platform.toNarrow(text), buffer, size);
  return cutNul(platform.fromNarrow(buffer));
}

std::u16string resolvePath(FileSystem& fs, const std::u16string& text) {
  if (text.empty()) return getCurDir(fs);
  if (fs.isPosix()) return resolvePosix(fs, text);

  const std::u16string plain = fromLongPath(text, fs.bIsNT());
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
  Platform& platform = fs.platform();
  std::uint32_t size = kCurDirSize;
  std::u16string text;
  bool read = false;
  for (int call = 0; call < kMaxCurDirCalls; ++call) {
    std::uint32_t length = 0;
    if (fs.bIsNT()) {
      std::u16string buffer;
      length = platform.getCurrentDirectoryW(size, buffer);
      text = buffer;
    } else {
      std::string buffer;
      length = platform.getCurrentDirectoryA(size, buffer);
      text = platform.fromNarrow(buffer);
    }
    if (length == 0) break;
    if (length < size) {
      text.resize(std::min<std::size_t>(text.size(), length));
      read = true;
      break;
    }
    size = length + 1;
  }
  if (!read) return fs.isPosix() ? std::u16string(u"/") : std::u16string(u"\\");
  if (fs.bIsNT()) text = fromLongPath(text, true);
  return fs.addSeparator(text);
}

bool setCurDir(FileSystem& fs, const std::u16string& path) {
  if (path.empty()) return false;
  return setCurrentDirectory(fs, fromLongPath(fs.addSeparator(path), fs.bIsNT()));
}

bool setCurDrive(FileSystem& fs, const std::u16string& path) {
  // No drives on POSIX.
  if (path.empty() || fs.isPosix()) return false;
  const std::u16string plain = fromLongPath(path, fs.bIsNT());
  return setCurrentDirectory(fs, upperAscii(plain.substr(0, 2)));
}

bool setEnv(FileSystem& fs, const std::u16string& name, const std::u16string& value) {
  Platform& platform = fs.platform();
  if (fs.bIsNT()) return platform.setEnvironmentVariableW(name, value);
  return platform.setEnvironmentVariableA(platform.toNarrow(name), platform.toNarrow(value));
}

}  // namespace twinnow
