/*
 * Builds the scanner's usage line, help and version texts as strings and leaves the printing to
 * the caller. Nearly all of it is string literals that the compiler joins into one, with the
 * version, the addresses and the hash cache paragraph put in by the preprocessor. What a text says
 * is therefore settled when the program is built, not by the system or options it meets when run.
 * The help opens with the same usage line that can be had alone, so the two cannot drift apart.
 */
#include "cli/scan_help.h"

#ifndef TWINNOW_VERSION
// Used only when the build defines no version of its own. The value must be a quoted string
// literal, as it is joined to the literals around it: a bare 1.2.0 would not compile. It should
// hold no space either, so that the version stays the last word of the first line scanVersion()
// returns.
#define TWINNOW_VERSION "0.0.0"
#endif
#ifndef TWINNOW_HOME_PAGE
// A build may put its own page here, again as a string literal. The angle brackets come from
// scanHelp(), so the value carries none.
#define TWINNOW_HOME_PAGE "https://twinnow.org"
#endif
#ifndef TWINNOW_BUG_ADDRESS
// Replaceable by the build in the same way; it lands inside the brackets of the line on reporting
// bugs.
#define TWINNOW_BUG_ADDRESS "bugs@twinnow.org"
#endif

// Where the hash cache lies, and how to clear it; a build without one says so.
#ifdef TWINNOW_NO_HASH_CACHE
#define HASH_CACHE_HELP                                                           \
  "This build keeps no hash cache: every run reads every file it compares, and\n" \
  "the cache options change nothing.\n"                                           \
  "\n"
#elif defined(_WIN32)
// The test for a build without a cache comes first, so such a build for Windows never gets this
// text. The doubled backslashes print as single ones. The percent signs are single, which is right
// only while the help is printed as data: as a printf format, "%LOCALAPPDATA%" would be read as a
// conversion, so print it with fputs or through "%s". The last "\n" makes the empty line before
// the exit status, and each branch has to end with one.
#define HASH_CACHE_HELP                                                            \
  "The digests of the files compared are remembered in the hash cache,\n"          \
  "%LOCALAPPDATA%\\Twinnow\\hashes.sqlite, for the very file they were made of\n"  \
  "(file system, file number, size, modification and change time); delete it to\n" \
  "clear it. The output is the same without it. Windows 9x has no file numbers:\n" \
  "no cache there.\n"                                                              \
  "\n"
#else
// Taken on every system but Windows. The path is fixed text, while a run asks defaultCachePath for
// the real one, so a change of the folder or file name there has to be repeated here. Each line
// but the last needs its backslash as the very last character, and a // comment cannot stand
// inside: the joined lines after it would become part of the comment.
#define HASH_CACHE_HELP                                                             \
  "The digests of the files compared are remembered in the hash cache,\n"           \
  "$XDG_CACHE_HOME/twinnow/hashes.sqlite (~/.cache/twinnow/ without it), for the\n" \
  "very file they were made of (file system, file number, size, modification and\n" \
  "change time); delete it to clear it. The output is the same without it.\n"       \
  "\n"
#endif

namespace twinnow {

// Ends without a line break, so that the caller decides what follows; scanHelp() adds its own.
std::string scanUsageLine() { return "Usage: twinnow-scan [OPTION]... [--] ENTRY..."; }

// The text repeats by hand what other code decides, and nothing checks that they agree. The exit
// statuses 0, 1, 2 and 130 are the kExit constants of scan.h, and the first two steps of Ctrl-C
// during --act are the tests for more than 0 and more than 1 interrupts in ScanActions. Limits,
// defaults and the json field names are written out as well. Whoever changes one of these has to
// change its sentence here.
std::string scanHelp() {
  // The literals join first, then the one + appends them to the returned string. No commas may
  // stand between them: `usage + "a", "b"` still compiles, but returns only "b". Each output line
  // needs its own "\n", or it runs into the next. Breaks and indentation are set by hand:
  // descriptions start in one column, their further lines two columns deeper. In the quoting
  // example `\\n` prints a backslash and an n, as a shell user would type it, not a line break.
  return scanUsageLine() +
         "\n"
         "Find files with identical content below the folders of a folder list and print\n"
         "one result line a file: '>' the copy to keep, ' ' a duplicate, '0' a zero-byte\n"
         "file, 'x' a file that cannot be hashed, followed by the file's path.\n"
         "\n"
         "ENTRY is a folder, \"+PATTERN\" (include) or \"-PATTERN\" (exclude); at least one\n"
         "folder is needed. Earlier folders win when choosing the copy to keep. An\n"
         "argument of '-' and a letter is an option: give such a pattern after '--' or\n"
         "with -e; '-' and anything else (\"-*.tmp\") is an exclude pattern.\n"
         "\n"
         "Mandatory arguments to long options are mandatory for short options too.\n"
         "  -e, --exclude=PATTERN  add the exclude pattern \"-PATTERN\"\n"
         "  -i, --include=PATTERN  add the include pattern \"+PATTERN\"\n"
         "  -l, --list=FILE        add the entries of a folder list file, one a line (may\n"
         "                           repeat; '-' reads standard input; UTF-16 with a\n"
         "                           byte-order mark is read as such; a NUL, or a line\n"
         "                           over 32767 characters, is an error)\n"
         "  -f, --fast             hash only the head and tail of each file (\"fast md5\")\n"
         "      --no-zero          do not report zero-byte files\n"
         "      --min-size=SIZE    list only files of SIZE bytes or more (K, M, G, T:\n"
         "                           times 1024, 1024^2, ...; --min-size=1 leaves out the\n"
         "                           zero-byte files); others are never opened\n"
         "      --max-size=SIZE    list only files of SIZE bytes or less\n"
         "      --max-depth=N      walk N levels of folders below each folder at most (0:\n"
         "                           its own files only)\n"
         "  -x, --one-file-system  enter no folder on another file system (on Windows\n"
         "                           another volume) than its listed folder's\n"
         "  -r, --recurse          changes nothing: every folder is walked whole\n"
         "      --no-cache         neither use nor write the hash cache\n"
         "      --cache=FILE       keep the hash cache in FILE\n"
         "      --cache-stats      print where the hash cache is and how large, and exit\n"
         "      --log=FILE         create or replace FILE and append every result line\n"
         "  -q, --quiet            no progress on standard error\n"
         "  -j, --threads=N        list and read with N threads (1 to 1024); by default\n"
         "                           a count per stage from the cores, reads from a\n"
         "                           rotational disk taking turns\n"
         "  -0, --null             end every output line with NUL instead of LF, paths\n"
         "                           unquoted (lines and fdupes)\n"
         "      --format=FORMAT    lines (the default): the result lines;\n"
         "                           fdupes: each set of identical files, one path a\n"
         "                           line, each set followed by an empty line ('x' and\n"
         "                           '0' files left out);\n"
         "                           json: one object, see below;\n"
         "                           csv: RFC 4180 rows set,size,marker,path after that\n"
         "                           header (no set number for 'x' and '0' files)\n"
         "      --sort=ORDER       the order of the sets: run (the default), size (most\n"
         "                           bytes in duplicates first), count (most files\n"
         "                           first) or path (of the copy to keep); ties keep\n"
         "                           the run's order\n"
         "      --quoting=STYLE    shell: quote paths with control characters (below);\n"
         "                           literal: write them as they are; by default lines\n"
         "                           are quoted, fdupes and csv on a terminal only\n"
         "  -m, --summary          print only the summary, on standard output\n"
         "  -a, --act=ACTION       act on every duplicate (' ' line) of every set, the\n"
         "                           copy to keep staying; each is checked against\n"
         "                           the copy to keep, compared in full, just before:\n"
         "                           delete: delete it;\n"
         "                           trash: move it into the trash (the desktop's own,\n"
         "                           or the Recycle Bin), whence it can be restored;\n"
         "                           hardlink: replace it by a hard link to the copy\n"
         "                           to keep (same file system only, and the same\n"
         "                           owner, group and permissions, on Windows the same\n"
         "                           owner; else it is kept);\n"
         "                           reflink: make it share the copy to keep's blocks\n"
         "                           where the file system can (btrfs, XFS, ...);\n"
         "                           symlink: replace it by a symbolic link to the copy\n"
         "                           to keep, relative to its folder (any file system,\n"
         "                           the same owner, group and permissions; on Windows\n"
         "                           where the process may make symbolic links)\n"
         "                           One line a file on standard error says what was\n"
         "                           done, a last line sums it up\n"
         "      --absolute         with --act=symlink: the link names the copy to keep\n"
         "                           by its absolute path\n"
         "  -n, --dry-run          with --act: say what would be done, change nothing\n"
         "      --act-zero         with --act=delete or trash: zero-byte files too\n"
         "      --omit-hardlinks   leave out the sets whose files are all hard links of\n"
         "                           one file (json marks them with \"hardlinkOf\")\n"
         "      --folders[=MATCH]  report whole folders that hold the same files first:\n"
         "                           layout (the default): the same relative paths\n"
         "                           with the same contents, empty files and folders\n"
         "                           included; content: the same contents whatever\n"
         "                           the names; 'D' the folder to keep, 'd' a duplicate\n"
         "                           (fdupes: a set of folders; csv: rows marked D\n"
         "                           and d; json: \"folderSets\" after \"sets\");\n"
         "                           the files inside duplicate folders are left out of\n"
         "                           the sets of files. With --act each file of a\n"
         "                           duplicate folder is checked against its\n"
         "                           counterpart, then delete and trash remove the\n"
         "                           folders they emptied\n"
         "  -h, --help             display this help and exit\n"
         "  -V, --version          output version information and exit\n"
         "  --                     end of options\n"
         "Long options may be shortened to any prefix that names one option only.\n"
         "\n"
         "Without --null, a path that holds a control character (LF, CR, tab, ESC, ...)\n"
         "is printed quoted as GNU ls quotes it ('/a/b'$'\\n''c'), so that every line is\n"
         "one file and no escape sequence reaches the terminal; other paths are printed\n"
         "as they are.\n"
         "\n"
         "At the end, unless --quiet, standard error sums up the sets written:\n"
         "  3 sets, 5 duplicates, 12288 bytes in duplicates\n"
         "\n"
         "The json output:\n"
         "  {\"version\":1,\n"
         "   \"sets\":[{\"size\":N,\"keep\":FILE,\"duplicates\":[FILE,...],\n"
         "            \"hardlinkOf\":FILE,\"done\":[DONE,...]},...],\n"
         "   \"unreadable\":[FILE,...],\"empty\":[FILE,...],\"emptyDone\":[DONE,...],\n"
         "   \"summary\":{\"sets\":N,\"duplicates\":N,\"bytes\":N}}\n"
         "  FILE: {\"path\":TEXT,\"pathBytes\":BASE64}\n"
         "  DONE: {\"path\":TEXT,\"pathBytes\":BASE64,\"done\":VERB,\"why\":TEXT,\n"
         "         \"leftAt\":TEXT,\"leftAtBytes\":BASE64,\"hardlinkOf\":FILE}\n"
         "\"hardlinkOf\" marks a set of hard links of one file; \"done\" and \"emptyDone\"\n"
         "come with --act, one entry a duplicate (\"why\" it was kept, \"leftAt\" where,\n"
         "\"hardlinkOf\" when it was one already). Strings are valid Unicode: a name that\n"
         "is not valid UTF-8 (on Windows UTF-16) has U+FFFD for each bad byte (unit) in\n"
         "\"path\" and its exact bytes (UTF-16LE units) in \"pathBytes\", in base64.\n"
         "\n"
         "Ctrl-C stops the scan at its next step; a second Ctrl-C ends a scan stuck in\n"
         "a long read at once, keeping what was printed. During --act the first Ctrl-C\n"
         "starts no new file: the files in hand are finished and told, and the last\n"
         "line says how many sets were not reached; a second one also stops a long\n"
         "comparison and puts its file back, so no file is left half done; a third ends\n"
         "the program at once.\n"
         "\n" HASH_CACHE_HELP
         "Exit status: 0 when the run ended, 1 on a missing MD5 module, an unreadable\n"
         "list file, a folder that does not exist or could not be listed (the others\n"
         "are still scanned; the system's reason is given), a log or output that could\n"
         "not be written or a file --act had to keep (it changed, its copy to keep did,\n"
         "the system refused, ...), 2 on a bad command line or no folder to scan, 130\n"
         "when interrupted (Ctrl-C).\n"
         "\n"
         "Report bugs to: <" TWINNOW_BUG_ADDRESS
         ">\n"
         "Twinnow home page: <" TWINNOW_HOME_PAGE ">\n";
}

// Only the version comes from the build; the year and the licence lines are fixed text to be
// edited here. Without a version from the build the first line reads "twinnow-scan (Twinnow)
// 0.0.0".
std::string scanVersion() {
  // The space between the closing quote and the macro name is needed: since C++11 a name right
  // after a literal is read as that literal's suffix, and the macro would not be expanded. The
  // same holds for the macros in scanHelp().
  return "twinnow-scan (Twinnow) " TWINNOW_VERSION
         "\n"
         "Copyright (C) 2026 The Twinnow developers\n"
         "License MIT (Expat): <https://spdx.org/licenses/MIT.html>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace twinnow
