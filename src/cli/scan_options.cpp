#include "cli/scan_options.h"

#include <cstddef>

#include "cli/terminal_quoting.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// An argument as an error message names it: as given, or quoted when it holds a control
// character, which must not reach the terminal raw.
std::string shownArgument(const std::string& arg) { return quoteForTerminal(utf8ToUtf16(arg)); }

ParsedArguments failure(std::string error) {
  ParsedArguments parsed;
  parsed.error = std::move(error);
  return parsed;
}

// The long option a short one stands for; empty for a letter that is none.
std::string longOption(char letter) {
  switch (letter) {
    case 'f':
      return "--fast";
    case 'q':
      return "--quiet";
    case 'l':
      return "--list";
    case 'j':
      return "--threads";
    case '0':
      return "--null";
    case 'h':
      return "--help";
    case 'V':
      return "--version";
    default:
      return {};
  }
}

bool takesValue(const std::string& name) {
  return name == "--log" || name == "--list" || name == "--format" || name == "--threads";
}

// True when `arg` is "-" and short option letters, up to one that takes a value (the rest is
// that value). Anything else beginning with "-" is an exclude pattern.
bool isShortGroup(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return false;
  for (std::size_t j = 1; j < arg.size(); ++j) {
    const std::string name = longOption(arg[j]);
    if (name.empty()) return false;
    if (takesValue(name)) return true;
  }
  return true;
}

// Sets the option `name` that takes no value; false when there is none of that name.
bool setFlag(ScanOptions& options, const std::string& name) {
  if (name == "--fast") {
    options.fast = true;
  } else if (name == "--no-zero") {
    options.noZero = true;
  } else if (name == "--quiet") {
    options.quiet = true;
  } else if (name == "--null") {
    options.nullEnded = true;
  } else if (name == "--help") {
    options.help = true;
  } else if (name == "--version") {
    options.version = true;
  } else {
    return false;
  }
  return true;
}

// What the option `name` takes, for its error message.
std::string valueWanted(const std::string& name) {
  if (name == "--format") return "lines, fdupes or json";
  if (name == "--threads") return "a number of threads";
  return "a file name";
}

// The thread count `text` gives; 0 when it is no decimal number in range.
unsigned threadCount(const std::string& text) {
  unsigned count = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    count = count * 10 + static_cast<unsigned>(c - '0');
    if (count > kMaxThreads) return 0;
  }
  return count;
}

// Sets the option `name` (its long form), given as `shown` ("-l" or "--list"), to `value`; why
// it cannot, or empty.
std::string setValue(ScanOptions& options, const std::string& name, const std::string& shown,
                     const std::string& value) {
  if (value.empty()) return "option " + shown + " needs " + valueWanted(name);
  if (name == "--threads") {
    options.threads = threadCount(value);
    if (options.threads < kMinThreads) {
      return "invalid thread count " + utf16ToUtf8(quotedName(utf8ToUtf16(value))) + " (" +
             std::to_string(kMinThreads) + " to " + std::to_string(kMaxThreads) + ")";
    }
  } else if (name == "--format") {
    if (value == "lines") {
      options.format = OutputFormat::kLines;
    } else if (value == "fdupes") {
      options.format = OutputFormat::kFdupes;
    } else if (value == "json") {
      options.format = OutputFormat::kJson;
    } else {
      return "unknown format " + utf16ToUtf8(quotedName(utf8ToUtf16(value))) +
             " (lines, fdupes or json)";
    }
  } else if (name == "--log") {
    options.liveLog = true;
    options.logFile = value;
  } else {
    options.sources.push_back({EntrySource::Kind::kListFile, value});
  }
  return {};
}

}  // namespace

ParsedArguments parseScanArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  ScanOptions& options = parsed.options;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isLong = arg.rfind("--", 0) == 0;
    if (optionsEnded || (!isLong && !isShortGroup(arg))) {
      options.sources.push_back({EntrySource::Kind::kEntry, arg});
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    if (!isLong) {
      for (std::size_t j = 1; j < arg.size(); ++j) {
        const std::string name = longOption(arg[j]);
        if (!takesValue(name)) {
          setFlag(options, name);
          continue;
        }
        std::string value = arg.substr(j + 1);
        if (value.empty() && i + 1 < args.size()) value = args[++i];
        const std::string error = setValue(options, name, std::string("-") + arg[j], value);
        if (!error.empty()) return failure(error);
        break;
      }
      continue;
    }

    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (!takesValue(name)) {
      if (equals != std::string::npos) {
        return failure("option " + shownArgument(name) + " takes no value");
      }
      if (!setFlag(options, name)) return failure("unknown option " + shownArgument(name));
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    const std::string error = setValue(options, name, name, value);
    if (!error.empty()) return failure(error);
  }

  if (options.nullEnded && options.format == OutputFormat::kJson) {
    return failure("--null does not go with --format=json");
  }
  parsed.ok = true;
  return parsed;
}

std::string scanUsage() {
  return "usage: twinnow-scan [OPTION ...] [--] ENTRY ...\n"
         "\n"
         "Finds files with identical content below the folders of a folder list and prints one\n"
         "result line per file: '>' the copy to keep, ' ' a duplicate, '0' a zero-byte file,\n"
         "'x' a file that cannot be hashed, followed by the file's path.\n"
         "\n"
         "ENTRY is a folder, \"+pattern\" (include) or \"-pattern\" (exclude); at least one\n"
         "folder is needed. Earlier folders win when choosing the copy to keep.\n"
         "\n"
         "  -f, --fast           hash only the head and tail of each file (\"fast md5\")\n"
         "      --no-zero        do not report zero-byte files\n"
         "  -l, --list FILE      add the entries of a folder list file, one a line (may repeat)\n"
         "      --log FILE       create or replace FILE and append every result line to it\n"
         "  -q, --quiet          no progress on standard error\n"
         "  -j, --threads N      list and read with N threads (1 to 1024); by default one per\n"
         "                       core, and one when a folder lies on a rotational disk\n"
         "  -0, --null           end every output line with NUL instead of LF; paths unquoted\n"
         "                       (lines and fdupes)\n"
         "      --format=FORMAT  lines (the default): the result lines;\n"
         "                       fdupes: each set of identical files, one path a line, each\n"
         "                       set followed by an empty line ('x' and '0' files left out);\n"
         "                       json: {\"sets\":[{\"size\":N,\"keep\":PATH,\"duplicates\":[PATH,\n"
         "                       ...]},...],\"unreadable\":[PATH,...],\"empty\":[PATH,...]}\n"
         "  -h, --help           show this text\n"
         "  -V, --version        show the version\n"
         "  --                   end of options (for an exclude pattern that reads as one)\n"
         "\n"
         "Without --null, a path that holds a control character (LF, CR, tab, ESC, ...) is\n"
         "printed quoted as GNU ls quotes it ('/a/b'$'\\n''c'), so that every line is one file\n"
         "and no escape sequence reaches the terminal; other paths are printed as they are. In\n"
         "json, undecodable bytes of a name are \\udc80 to \\udcff escapes (byte 0x80 + n is\n"
         "\\udc80 + n, as Python's surrogateescape reads them).\n"
         "\n"
         "Exit status: 0 when the run ended, 1 on a missing MD5 module, an unreadable list file,\n"
         "a folder that does not exist (the others are still scanned) or a failed output, 2 on\n"
         "a bad command line or no folder to scan, 130 when interrupted (Ctrl-C; a second\n"
         "Ctrl-C stops at once, keeping what was printed).\n";
}

}  // namespace twinnow
