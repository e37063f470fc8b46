// Path normalisation on the three families: the scripted Windows machine of the tests as NT
// and as 9x, and the real POSIX platform. For every text, resolvePath leaves no "." or ".."
// segment and no empty one but a final one after the head, leaves the current folders as they
// were, and resolving its own result again changes nothing. Input: one byte choosing the
// family, bTrim for normalizePath and a current folder on a drive or a share, then the text as
// UTF-8.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/path_normalize.h"
#include "fuzz_check.h"
#include "support/fake_platform.h"
#include "util/path_helpers.h"
#include "util/utf8.h"

namespace {

using twinnow::FileSystem;
using twinnow::testing::FakePlatform;

// The rest's pieces after its leading separator: none "." or "..", none empty but the last.
bool restIsFolded(std::u16string_view rest, char16_t sep) {
  if (rest.empty()) return true;
  if (rest[0] != sep) return false;
  std::size_t start = 1;
  while (true) {
    const std::size_t end = rest.find(sep, start);
    const std::u16string_view piece =
        rest.substr(start, end == rest.npos ? rest.npos : end - start);
    if (piece == u"." || piece == u"..") return false;
    if (end == rest.npos) return true;
    if (piece.empty()) return false;
    start = end + 1;
  }
}

// Head and rest of a resolved Windows path: a network head (server and share) or a drive.
bool splitWindows(const std::u16string& path, std::u16string& rest) {
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    const std::size_t afterServer = path.find(u'\\', 2);
    if (afterServer == path.npos) return false;
    const std::size_t afterShare = path.find(u'\\', afterServer + 1);
    rest = afterShare == path.npos ? std::u16string() : path.substr(afterShare);
    return true;
  }
  if (path.size() < 2 || path[1] != u':') return false;
  rest = path.substr(2);
  return true;
}

void checkWindows(std::uint32_t platformId, const std::u16string& text, bool trim, bool onShare) {
  const std::u16string current = onShare ? u"\\\\srv\\share\\dir" : u"C:\\work\\sub";
  FakePlatform fake(platformId);
  FileSystem fs(fake);
  fs.detectPlatform();
  fake.addFolder(u"D:\\data");
  fake.setDriveFolder(u'D', u"D:\\data");
  fake.addFolder(u"\\\\srv\\share\\dir");
  fake.setCurrent(current);
  fake.setEnv(u"A", u"%B%\\a");
  fake.setEnv(u"B", u"D:");
  fake.setEnv(u"SELF", u"x%SELF%");
  const bool nt = fs.bIsNT();

  const std::u16string resolved = twinnow::resolvePath(fs, text);
  FUZZ_CHECK(fake.current() == current && fake.driveFolder(u'D') == u"D:\\data");
  // The NT family reads "/" as "\\".
  std::u16string given = text;
  if (nt) std::replace(given.begin(), given.end(), u'/', u'\\');
  const std::u16string plain = twinnow::fromLongPath(given, nt);
  if (resolved.empty()) {
    // Only a server name without a share resolves to nothing.
    FUZZ_CHECK(plain.size() >= 2 && plain[0] == u'\\' && plain[1] == u'\\');
  } else {
    std::u16string rest;
    FUZZ_CHECK(splitWindows(resolved, rest));
    FUZZ_CHECK(restIsFolded(rest, u'\\'));
    // A bare drive means that drive's current folder, and on NT a result that still looks like
    // a long path loses that prefix when read again: both are read differently by design.
    const bool looksLong = nt && resolved.rfind(u"\\\\?\\", 0) == 0;
    if (!rest.empty() && !looksLong) FUZZ_CHECK(twinnow::resolvePath(fs, resolved) == resolved);
  }

  const std::u16string normalized = twinnow::normalizePath(fs, text, trim);
  FUZZ_CHECK(fake.current() == current);
  if (nt && !normalized.empty()) FUZZ_CHECK(normalized.rfind(u"\\\\?\\", 0) == 0);
}

void checkPosix(const std::u16string& text) {
  FileSystem fs(twinnow::systemPlatform());
  fs.detectPlatform();
  const std::u16string resolved = twinnow::resolvePath(fs, text);
  FUZZ_CHECK(!resolved.empty() && resolved[0] == u'/');
  FUZZ_CHECK(restIsFolded(resolved, u'/'));
  FUZZ_CHECK(twinnow::resolvePath(fs, resolved) == resolved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::u16string text =
      twinnow::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const bool trim = (data[0] & 0x10) != 0;
  const bool onShare = (data[0] & 0x20) != 0;
  switch (data[0] % 3) {
    case 0:
      checkWindows(2, text, trim, onShare);
      break;
    case 1:
      checkWindows(1, text, trim, onShare);
      break;
    default:
      checkPosix(text);
      break;
  }
  return 0;
}
