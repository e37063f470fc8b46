#ifndef TWINNOW_CLI_SCAN_OPTIONS_H_
#define TWINNOW_CLI_SCAN_OPTIONS_H_

#include <cstdint>
#include <limits>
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

enum class OutputFormat {
  kLines,   // the result lines as the result list shows them
  kFdupes,  // each set of identical files, one path a line, each set followed by an empty line
  kJson,    // one object: the sets, the unreadable files, the zero-byte files, the figures
  kCsv,     // one row a file: set number, size, marker, path, after a header row
};

// The order in which the sets are written.
enum class SetOrder {
  kRun,    // as the run completes them
  kSize,   // the most bytes held by duplicates first
  kCount,  // the most files first
  kPath,   // by the kept copy's path, in byte order
};

// How paths with control characters are written (the NUL-ended forms never quote).
enum class Quoting {
  kDefault,  // lines: quoted; fdupes and csv: quoted on a terminal only
  kLiteral,  // as they are
  kShell,    // quoted as GNU ls quotes them
};

// What is done to the duplicates a run finds (every " " line of every set; the ">" line's file
// stays), and with --act-zero to the zero-byte files.
enum class ScanAction {
  kNone,      // only list them
  kDelete,    // hold, verify, delete
  kTrash,     // hold, verify, move into the trash
  kHardlink,  // hold, verify, replace by a hard link to the kept copy
  kReflink,   // verify, share the kept copy's blocks
  kSymlink,   // hold, verify, replace by a symbolic link to the kept copy
};

// Whether whole folders that hold the same files are reported as folder sets, and when two
// folders are alike: the same relative paths with the same contents (layout), or the same
// contents whatever their names (content).
enum class FolderScan { kNone, kLayout, kContent };

// What the command line asks of twinnow-scan.
struct ScanOptions {
  bool fast = false;    // "fast md5"
  bool noZero = false;  // zero-byte files are reported unless set
  bool quiet = false;   // no status texts
  bool help = false;
  bool version = false;
  bool liveLog = false;
  std::string logFile;
  std::vector<EntrySource> sources;
  // Output lines end in NUL, and paths are never quoted.
  bool nullEnded = false;
  OutputFormat format = OutputFormat::kLines;
  SetOrder order = SetOrder::kRun;
  Quoting quoting = Quoting::kDefault;
  // Write only how many sets, duplicates and bytes in duplicates were found.
  bool summaryOnly = false;
  // Worker threads for reading and comparing, kMinThreads to kMaxThreads; 0 when not given
  // (a count per stage from the cores, one lister on a rotational disk).
  unsigned threads = 0;
  ScanAction act = ScanAction::kNone;
  // Say what the action would do, change nothing.
  bool dryRun = false;
  // Act on zero-byte files too (delete and trash only).
  bool actZero = false;
  // With kSymlink: the link names the kept copy by its absolute path, not relative to the
  // duplicate's folder.
  bool absoluteLinks = false;
  // Only files of minSize to maxSize bytes are listed.
  std::uint64_t minSize = 0;
  std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max();
  // No folder on another file system than its listed folder's is walked.
  bool oneFileSystem = false;
  // Folder levels walked below each listed folder (0: its own files only).
  std::uint32_t maxDepth = std::numeric_limits<std::uint32_t>::max();
  // Leave out of the output the sets whose files are all hard links of one file.
  bool omitHardlinks = false;
  FolderScan folders = FolderScan::kNone;
  // The hash cache: not used at all, kept in another file (UTF-8) than the default, or only
  // described.
  bool noCache = false;
  std::string cacheFile;
  bool cacheStats = false;
};

inline constexpr unsigned kMinThreads = 1;
inline constexpr unsigned kMaxThreads = 1024;

struct ParsedArguments {
  bool ok = false;
  // Why the command line is wrong, when !ok, and how to put it right, when there is a way
  // to say (empty otherwise).
  std::string error;
  std::string hint;
  ScanOptions options;
};

// Parses the arguments after the program name, GNU style. Long options begin with "--"
// ("--log FILE" or "--log=FILE") and may be shortened to a prefix of one option only; "--"
// alone ends the options. An argument of "-" and a letter is a group of short options ("-fq",
// "-l FILE", "-lFILE"), and an unknown letter is an error whose hint says how to give such an
// exclude pattern; "-" and short options that are no letters ("-0", "-0q") is a group too.
// Every other argument is a folder-list entry, so "-*.tmp" is an exclude pattern. -r
// (--recurse) is taken and changes nothing, as every folder is walked whole anyway. --exclude P and
// --include P add the entries "-P" and "+P". A later --log, --format or --threads replaces an
// earlier one; --list may be given more than once and is read in its place among the entries.
// A pure function of `args`.
ParsedArguments parseScanArguments(const std::vector<std::string>& args);

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_OPTIONS_H_
