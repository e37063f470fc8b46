#ifndef TWINNOW_FILES_PATH_RULES_H_
#define TWINNOW_FILES_PATH_RULES_H_

// The path rules of one platform family, asked instead of branching on the family.
//
// NT family: "\" separates, and so does "/", as the system has it: resolving a path turns each
//   "/" into "\" (before that, a "/" in a text makes addSeparator use "/"); heads are a drive
//   ("C:") or a network share ("\\server\share"). Paths
//   reach the system in long-path form:
//   "\\?\" before a drive path, "\\?\UNC" in place of the first "\" of a network path; the
//   plain form drops the prefix again. Names are matched case-blind by the system, so folder
//   entries are stored lower-case.
// 9x family: as NT, but the long-path form is the plain form, and resolving keeps a "/" as a
//   character of a name.
// POSIX: "/" separates and "\" is an ordinary character of a name; a path beginning with "/"
//   is absolute (no drives, no network heads). The long-path form is the plain form. Folder
//   entries keep their letter case, since the file systems are case-sensitive.
//
// Every path the walker and the records hold below a root begins with that root's prefix: the
// root with a separator after it, in long-path form.

#include <string>

namespace twinnow {

enum class PathFamily { kNt, kWin9x, kPosix };

class PathRules {
 public:
  explicit PathRules(PathFamily family) : family_(family) {}

  PathFamily family() const { return family_; }
  // True on the NT family: the system is handed the long-path form.
  bool usesLongForm() const { return family_ == PathFamily::kNt; }
  bool isPosix() const { return family_ == PathFamily::kPosix; }
  // The separator the walker and path folding use.
  char16_t separator() const { return isPosix() ? u'/' : u'\\'; }

  // The long-path form (toLongPath on the NT family); unchanged elsewhere.
  std::u16string longForm(const std::u16string& path) const;
  // The plain form (fromLongPath on the NT family); unchanged elsewhere.
  std::u16string plainForm(const std::u16string& path) const;
  // `text` ending in a separator: addSlash on Windows; on POSIX a "/" after any other last
  // character, "\" included.
  std::u16string addSeparator(const std::u16string& text) const;
  // `text` without one trailing separator: "\" or "/" on Windows, only "/" on POSIX.
  std::u16string cutSeparator(const std::u16string& text) const;
  // Where the last separator of `path` is (npos when there is none): "\" or "/" on Windows,
  // only "/" on POSIX.
  std::size_t lastSeparator(const std::u16string& path) const;
  // The text every path below `root` begins with: the root with a separator, in long-path form.
  // Empty for the empty root, which names no folder.
  std::u16string rootPrefix(const std::u16string& root) const;
  // Whether the system matches names case-blind (Windows).
  bool caseBlindNames() const { return !isPosix(); }
  // Whether folder entries keep the letter case they were typed in (else lower-cased, as the
  // system matches them case-blind anyway).
  bool keepsEntryCase() const { return !caseBlindNames(); }

 private:
  PathFamily family_;
};

}  // namespace twinnow

#endif  // TWINNOW_FILES_PATH_RULES_H_
