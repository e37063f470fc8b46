#include "cli/scan_options.h"

#include <cstddef>

namespace twinnow {

namespace {

ParsedArguments failure(std::string error) {
  ParsedArguments parsed;
  parsed.error = std::move(error);
  return parsed;
}

}  // namespace

ParsedArguments parseScanArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  ScanOptions& options = parsed.options;
  bool bOptionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (bOptionsEnded || arg.rfind("--", 0) != 0) {
      options.sources.push_back({EntrySource::Kind::kEntry, arg});
      continue;
    }
    if (arg == "--") {
      bOptionsEnded = true;
      continue;
    }

    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool bTakesValue = name == "--log" || name == "--list";
    if (!bTakesValue) {
      if (equals != std::string::npos) return failure("option " + name + " takes no value");
      if (name == "--fast") {
        options.bFast = true;
      } else if (name == "--no-zero") {
        options.bNoZero = true;
      } else if (name == "--quiet") {
        options.bQuiet = true;
      } else if (name == "--help") {
        options.bHelp = true;
      } else if (name == "--version") {
        options.bVersion = true;
      } else {
        return failure("unknown option " + name);
      }
      continue;
    }

    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (value.empty()) return failure("option " + name + " needs a file name");
    if (name == "--log") {
      options.bLog = true;
      options.sLogFile = value;
    } else {
      options.sources.push_back({EntrySource::Kind::kListFile, value});
    }
  }

  parsed.ok = true;
  return parsed;
}

std::string scanUsage() {
  return "usage: twinnow-scan [--fast] [--no-zero] [--log FILE] [--list FILE] [--quiet] [--] "
         "[ENTRY ...]\n"
         "\n"
         "Finds files with identical content below the folders of a folder list and prints one\n"
         "result line per file: '>' the copy to keep, ' ' a duplicate, '0' a zero-byte file,\n"
         "'x' a file that cannot be hashed, followed by the file's path.\n"
         "\n"
         "ENTRY is a folder, \"+pattern\" (include) or \"-pattern\" (exclude). Earlier folders\n"
         "win when choosing the copy to keep.\n"
         "\n"
         "  --fast       hash only the head and tail of each file (\"fast md5\")\n"
         "  --no-zero    do not report zero-byte files\n"
         "  --log FILE   create or replace FILE and append every result line to it\n"
         "  --list FILE  add the entries of a folder list file, one a line (may repeat)\n"
         "  --quiet      no progress on standard error\n"
         "  --help       show this text\n"
         "  --version    show the version\n"
         "  --           end of options (for an exclude pattern beginning with \"-\")\n"
         "\n"
         "Exit status: 0 when the run ended, 1 on a missing MD5 module, an unreadable list file\n"
         "or a failed output, 2 on a bad command line, 130 when interrupted (Ctrl-C).\n";
}

}  // namespace twinnow
