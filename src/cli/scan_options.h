#ifndef TWINNOW_CLI_SCAN_OPTIONS_H_
#define TWINNOW_CLI_SCAN_OPTIONS_H_

#include <string>
#include <vector>

namespace twinnow {

// One source of folder-list entries, in the order the command line gives them.
struct EntrySource {
  enum class Kind { kEntry, kListFile };
  Kind kind = Kind::kEntry;
  // The entry itself, or the folder list file's name, in UTF-8 (on POSIX the command line's
  // own bytes).
  std::string text;
  bool operator==(const EntrySource&) const = default;
};

// What the command line asks of twinnow-scan.
struct ScanOptions {
  bool bFast = false;    // "fast md5"
  bool bNoZero = false;  // zero-byte files are reported unless set
  bool bQuiet = false;   // no status texts
  bool bHelp = false;
  bool bVersion = false;
  bool bLog = false;
  std::string sLogFile;
  std::vector<EntrySource> sources;
};

struct ParsedArguments {
  bool ok = false;
  // Why the command line is wrong, when !ok.
  std::string error;
  ScanOptions options;
};

// Parses the arguments after the program name. Options begin with "--" ("--log FILE" or
// "--log=FILE"); "--" alone ends them. Every other argument is a folder-list entry, so "-*.tmp"
// is an exclude pattern, not an option. A later --log replaces an earlier one; --list may be
// given more than once and is read in its place among the entries.
ParsedArguments parseScanArguments(const std::vector<std::string>& args);

// The usage text for --help and for usage errors.
std::string scanUsage();

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_OPTIONS_H_
