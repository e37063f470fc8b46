/*
 * Turns the command line into a ParsedArguments: one pass from left to right, then checks on how
 * the options combine. Each argument is a folder-list entry, a group of short options or a long
 * option. Both option forms are looked up in kOptions and go on under their long name to setFlag()
 * or setValue(), except --folders, which the loop handles itself. setValue() and the size and
 * depth parsers return an error message, empty for success, and the first error ends the parse
 * through failure(). `ok` is set last, so the options count only when it is true.
 */
#include "cli/scan_options.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "cli/terminal_quoting.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// setFlag() and setValue() compare against `name`, so a row added to the table needs a branch
// there too: a flag without one is accepted and does nothing, and an option with a value is taken
// for a folder list file.
struct OptionSpec {
  std::string_view name;  // the long form, with its "--"
  char letter;            // the short form, or 0
  bool takesValue;
};

// Row order shows in the candidates of an ambiguous prefix: "--fo" lists "--format, --folders". If
// two rows shared a letter, the first would win.
constexpr OptionSpec kOptions[] = {
    {"--act", 'a', true},
    {"--act-zero", 0, false},
    {"--absolute", 0, false},
    {"--recurse", 'r', false},
    {"--min-size", 0, true},
    {"--max-size", 0, true},
    {"--max-depth", 0, true},
    {"--one-file-system", 'x', false},
    {"--cache", 0, true},
    {"--cache-stats", 0, false},
    {"--no-cache", 0, false},
    {"--dry-run", 'n', false},
    {"--exclude", 'e', true},
    {"--fast", 'f', false},
    {"--format", 0, true},
    {"--help", 'h', false},
    {"--omit-hardlinks", 0, false},
    {"--include", 'i', true},
    {"--list", 'l', true},
    {"--log", 0, true},
    {"--no-zero", 0, false},
    {"--null", '0', false},
    {"--quiet", 'q', false},
    {"--threads", 'j', true},
    {"--version", 'V', false},
    {"--summary", 'm', false},
    {"--sort", 0, true},
    {"--quoting", 0, true},
    {"--folders", 0, false},  // its value may be left out
};

struct ActionName {
  std::string_view name;
  ScanAction action;
};
template <typename Value>
struct NamedValue {
  std::string_view name;
  Value value;
};
// Names match whole and by case, so "JSON" is unknown. A name added to one of these three tables
// has to be added to valueWanted() as well, which spells the choices out by hand for the error
// messages.
constexpr NamedValue<OutputFormat> kFormats[] = {{"lines", OutputFormat::kLines},
                                                 {"fdupes", OutputFormat::kFdupes},
                                                 {"json", OutputFormat::kJson},
                                                 {"csv", OutputFormat::kCsv}};
constexpr NamedValue<SetOrder> kOrders[] = {{"run", SetOrder::kRun},
                                            {"size", SetOrder::kSize},
                                            {"count", SetOrder::kCount},
                                            {"path", SetOrder::kPath}};
constexpr NamedValue<Quoting> kQuotings[] = {{"literal", Quoting::kLiteral},
                                             {"shell", Quoting::kShell}};

// The value `text` names in `table`; null when none does.
template <typename Value, std::size_t N>
const Value* namedValue(const NamedValue<Value> (&table)[N], std::string_view text) {
  for (const NamedValue<Value>& entry : table) {
    // Points into the table itself, so the result stays valid as long as the table does; the
    // tables above last for the whole program.
    if (entry.name == text) return &entry.value;
  }
  return nullptr;
}

// The same names are written out in valueWanted() and in setValue()'s "unknown action" message,
// which have to be kept in step.
constexpr ActionName kActions[] = {{"delete", ScanAction::kDelete},
                                   {"trash", ScanAction::kTrash},
                                   {"hardlink", ScanAction::kHardlink},
                                   {"reflink", ScanAction::kReflink},
                                   {"symlink", ScanAction::kSymlink}};

// An argument as an error message names it: as given, or quoted when it holds a control
// character, which must not reach the terminal raw.
std::string shownArgument(std::string_view arg) {
  return quoteForTerminal(utf8ToUtf16(std::string(arg)), true);
}

ParsedArguments failure(std::string error, std::string hint = {}) {
  // Starts from a fresh result with `ok` false, so the options read before the error are dropped,
  // not handed back half filled.
  ParsedArguments parsed;
  parsed.error = std::move(error);
  parsed.hint = std::move(hint);
  return parsed;
}

const OptionSpec* shortOption(char letter) {
  for (const OptionSpec& spec : kOptions) {
    // Options without a short form carry 0, and the first test keeps a NUL character from matching
    // one of them.
    if (spec.letter != 0 && spec.letter == letter) return &spec;
  }
  return nullptr;
}

// The long option `name` names in full or by a prefix of one option only, as getopt_long
// takes them; null with `*error` set when none or several do.
const OptionSpec* longOption(std::string_view name, std::string* error) {
  const OptionSpec* found = nullptr;
  int matches = 0;
  std::string candidates;
  for (const OptionSpec& spec : kOptions) {
    // A full name wins at once, even where longer names begin with it: "--act" is not ambiguous
    // with "--act-zero", nor "--cache" with "--cache-stats".
    if (spec.name == name) return &spec;
    if (!spec.name.starts_with(name)) continue;
    found = &spec;
    ++matches;
    candidates += (candidates.empty() ? "" : ", ") + std::string(spec.name);
  }
  // `found` holds the last match, so it can be used only when there was exactly one. "--no-z"
  // gives --no-zero, while "--no" fits --no-cache and --no-zero and is an error.
  if (matches == 1) return found;
  *error = matches == 0 ? "unknown option " + shownArgument(name)
                        : "option " + shownArgument(name) + " is ambiguous (" + candidates + ")";
  return nullptr;
}

// Unlike std::isalpha, this does not depend on the locale and is defined for negative char values,
// which the bytes of UTF-8 text can be.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when `arg` is "-" and short options, up to one that takes a value (the rest is that
// value): "-fq", "-0", "-lFILE".
bool isShortGroup(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return false;
  for (std::size_t j = 1; j < arg.size(); ++j) {
    const OptionSpec* spec = shortOption(arg[j]);
    // One unknown character spoils the group: "-0q" is one, "-0*" is not and stays an entry.
    if (spec == nullptr) return false;
    if (spec->takesValue) return true;
  }
  return true;
}

// Sets the option that takes no value.
void setFlag(ScanOptions& options, std::string_view name) {
  // Callers pass the long name even for a short option, so "-q" and "--quiet" meet in one branch.
  // Flags are only ever set, so repeating one changes nothing.
  if (name == "--fast") {
    options.fast = true;
  } else if (name == "--no-zero") {
    options.noZero = true;
  } else if (name == "--dry-run") {
    options.dryRun = true;
  } else if (name == "--act-zero") {
    options.actZero = true;
  } else if (name == "--omit-hardlinks") {
    options.omitHardlinks = true;
  } else if (name == "--absolute") {
    options.absoluteLinks = true;
  } else if (name == "--one-file-system") {
    options.oneFileSystem = true;
  } else if (name == "--no-cache") {
    options.noCache = true;
  } else if (name == "--cache-stats") {
    options.cacheStats = true;
  } else if (name == "--summary") {
    options.summaryOnly = true;
  } else if (name == "--quiet") {
    options.quiet = true;
  } else if (name == "--null") {
    options.nullEnded = true;
  } else if (name == "--help") {
    options.help = true;
  } else if (name == "--version") {
    options.version = true;
  }
  // --recurse changes nothing: every folder is walked whole anyway.
}

// What the option `name` takes, for its error message.
std::string valueWanted(std::string_view name) {
  if (name == "--format") return "lines, fdupes, json or csv";
  if (name == "--sort") return "run, size, count or path";
  if (name == "--quoting") return "literal or shell";
  if (name == "--act") return "an action (delete, trash, hardlink, reflink or symlink)";
  if (name == "--min-size" || name == "--max-size") return "a size";
  if (name == "--max-depth") return "a number of folder levels";
  if (name == "--threads") return "a number of threads";
  if (name == "--exclude" || name == "--include") return "a pattern";
  // --cache, --list and --log end up here.
  return "a file name";
}

// The thread count `text` gives; 0 when it is no decimal number in range.
unsigned threadCount(const std::string& text) {
  unsigned count = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    count = count * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so `count` is at most kMaxThreads before the next multiplication
    // and cannot wrap, however long the text. A plain "0" also gives 0, which setValue() refuses
    // as below kMinThreads.
    if (count > kMaxThreads) return 0;
  }
  return count;
}

// `text` as a quoted word for an error message.
std::string quotedValue(const std::string& text) {
  return utf16ToUtf8(quotedName(utf8ToUtf16(text)));
}

// The size `text` gives: decimal bytes, or with the suffix K, M, G or T (k, m, g, t) that many
// times 1024, 1024^2, ...; why not, or empty.
std::string parseSize(const std::string& text, std::uint64_t* size) {
  constexpr std::string_view kSuffixes = "KMGT";
  std::string_view digits(text);
  unsigned shift = 0;
  if (!digits.empty()) {
    // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'k' (0x6b) becomes 'K'
    // (0x4b).
    const char last = static_cast<char>(digits.back() & ~0x20);
    const std::size_t suffix = kSuffixes.find(last);
    if (!(digits.back() >= '0' && digits.back() <= '9') && suffix != std::string_view::npos) {
      // The place in kSuffixes gives the power of 1024: K at 0 shifts by 10 bits, G at 2 by 30.
      shift = 10 * static_cast<unsigned>(suffix + 1);
      digits.remove_suffix(1);
    }
  }
  // Tested once the suffix is off, so a bare "K" is refused, as are signs, spaces and fractions
  // such as "1.5G".
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return "invalid size " + quotedValue(text) + " (bytes, or a number with K, M, G or T)";
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, because unsigned arithmetic would wrap silently and leave
    // a small, wrong size.
    if (value > (kMax - digit) / 10) return "size " + quotedValue(text) + " is too large";
    value = value * 10 + digit;
  }
  // Bits shifted out at the top would be lost. "4k" is 4 << 10 = 4096; with T the limit is kMax >>
  // 40 = 16777215, so "16777216T", which is 2^64 bytes, is too large.
  if (value > (kMax >> shift)) return "size " + quotedValue(text) + " is too large";
  *size = value << shift;
  return {};
}

// The depth `text` gives, a decimal number below the "no limit" value; why not, or empty.
std::string parseDepth(const std::string& text, std::uint32_t* depth) {
  constexpr std::uint32_t kNoLimit = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return "invalid depth " + quotedValue(text) +
             " (a number of folder levels, 0 for the listed folders' own files)";
    }
    const auto digit = static_cast<std::uint32_t>(c - '0');
    // The highest depth accepted is 4294967294, since one more would read as "no limit". At the
    // last digit of 4294967295, `value` is 429496729 and the bound is (4294967294 - 5) / 10 =
    // 429496728, so it is refused.
    if (value > (kNoLimit - 1 - digit) / 10) return "depth " + quotedValue(text) + " is too large";
    value = value * 10 + digit;
  }
  *depth = value;
  return {};
}

// Sets the option `name` (its long form), given as `shown` ("-l" or "--list"), to `value`; why
// it cannot, or empty.
std::string setValue(ScanOptions& options, std::string_view name, const std::string& shown,
                     const std::string& value) {
  // Catches both "--log=" and an option that ends the command line without its value. The parsers
  // below rely on it: parseDepth() would read an empty text as 0.
  if (value.empty()) return "option " + shown + " needs " + valueWanted(name);
  if (name == "--min-size") return parseSize(value, &options.minSize);
  if (name == "--max-size") return parseSize(value, &options.maxSize);
  if (name == "--max-depth") return parseDepth(value, &options.maxDepth);
  if (name == "--threads") {
    options.threads = threadCount(value);
    // threadCount() reports bad text and numbers out of range alike as 0, so this one test covers
    // both.
    if (options.threads < kMinThreads) {
      return "invalid thread count " + quotedValue(value) + " (" + std::to_string(kMinThreads) +
             " to " + std::to_string(kMaxThreads) + ")";
    }
  } else if (name == "--format" || name == "--sort" || name == "--quoting") {
    bool known = false;
    if (name == "--format") {
      const OutputFormat* format = namedValue(kFormats, value);
      if ((known = format != nullptr)) options.format = *format;
    } else if (name == "--sort") {
      const SetOrder* order = namedValue(kOrders, value);
      if ((known = order != nullptr)) options.order = *order;
    } else {
      const Quoting* quoting = namedValue(kQuotings, value);
      if ((known = quoting != nullptr)) options.quoting = *quoting;
    }
    if (!known) {
      const std::string what = name == "--format" ? "format"
                               : name == "--sort" ? "order"
                                                  : "quoting";
      return "unknown " + what + " " + quotedValue(value) + " (" + valueWanted(name) + ")";
    }
  } else if (name == "--act") {
    const auto found = std::find_if(std::begin(kActions), std::end(kActions),
                                    [&](const ActionName& a) { return a.name == value; });
    if (found == std::end(kActions)) {
      return "unknown action " + quotedValue(value) +
             " (delete, trash, hardlink, reflink or symlink)";
    }
    options.act = found->action;
  } else if (name == "--cache") {
    options.cacheFile = value;
  } else if (name == "--log") {
    options.liveLog = true;
    options.logFile = value;
  } else if (name == "--exclude" || name == "--include") {
    // "--exclude P" becomes the entry "-P", just as if it had been typed after "--", and keeps its
    // place among the other sources.
    options.sources.push_back(
        {EntrySource::Kind::kEntry, (name == "--exclude" ? "-" : "+") + value});
  } else {
    // Only --list is left by now.
    options.sources.push_back({EntrySource::Kind::kListFile, value});
  }
  return {};
}

// `text` as one shell word, for a hint the user may type: quoted unless it is plain.
std::string shellWord(std::string_view text) {
  bool plain = !text.empty();
  std::string quoted = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A control character: the terminal quoting's form, which a shell reads back too.
    if (byte < 0x20 || byte == 0x7f) return shownArgument(text);
    // Once false, `plain` stays false. Bytes outside ASCII are not on the list, so a name with an
    // accented letter is quoted.
    plain = plain && (isAsciiLetter(c) || (c >= '0' && c <= '9') ||
                      std::string_view("-_./:=,").find(c) != std::string_view::npos);
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: "it's" becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return plain ? std::string(text) : quoted + "'";
}

// How to give `arg`, taken for an unknown option, as the exclude pattern it may have meant.
std::string patternHint(const std::string& arg) {
  // For "-build*" the hint offers -- '-build*' or -e 'build*'. The second form drops the "-"
  // because setValue() puts it back.
  return "an exclude pattern that starts with a letter goes after '--' or -e: -- " +
         shellWord(arg) + ", or -e " + shellWord(std::string_view(arg).substr(1));
}

}  // namespace

// --help and --version do not cut the pass short: a wrong argument after them still makes the
// parse fail.
ParsedArguments parseScanArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  ScanOptions& options = parsed.options;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isLong = arg.starts_with("--");
    // "-" and a letter is always an option; "-" and anything else only when it spells short
    // options ("-0"), so that "-*.tmp" stays a pattern.
    const bool isShort =
        !isLong && arg.size() >= 2 && arg[0] == '-' && (isAsciiLetter(arg[1]) || isShortGroup(arg));
    // Tested before "--" is looked for, so a second "--" is an entry like any other. A lone "-" is
    // an entry too.
    if (optionsEnded || (!isLong && !isShort)) {
      options.sources.push_back({EntrySource::Kind::kEntry, arg});
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    if (isShort) {
      for (std::size_t j = 1; j < arg.size(); ++j) {
        const OptionSpec* spec = shortOption(arg[j]);
        if (spec == nullptr) {
          return failure("unknown option " + shownArgument(std::string("-") + arg[j]) +
                             (arg.size() > 2 ? " in " + shownArgument(arg) : ""),
                         patternHint(arg));
        }
        if (!spec->takesValue) {
          setFlag(options, spec->name);
          continue;
        }
        // The rest of the group is the value, or else the whole next argument, even one that
        // begins with "-". "-fqlFILE" sets two flags and then reads the list FILE.
        std::string value = arg.substr(j + 1);
        if (value.empty() && i + 1 < args.size()) value = args[++i];
        const std::string error = setValue(options, spec->name, std::string("-") + arg[j], value);
        if (!error.empty()) return failure(error);
        // The value has used up the rest of the group, so none of it may be read as further
        // letters.
        break;
      }
      continue;
    }

    const std::size_t equals = arg.find('=');
    std::string error;
    // Without a "=", `equals` is npos and substr() takes the whole argument as the name.
    const OptionSpec* spec = longOption(std::string_view(arg).substr(0, equals), &error);
    if (spec == nullptr) return failure(error);
    const std::string shown(spec->name);
    // The value counts only after a "=". In "--folders content" the match is by layout and
    // "content" is a folder-list entry.
    if (spec->name == "--folders") {
      // The one option whose value may be left out.
      const std::string value = equals == std::string::npos ? "layout" : arg.substr(equals + 1);
      if (value == "layout") {
        options.folders = FolderScan::kLayout;
      } else if (value == "content") {
        options.folders = FolderScan::kContent;
      } else {
        return failure("unknown folder match " + utf16ToUtf8(quotedName(utf8ToUtf16(value))) +
                       " (layout or content)");
      }
      continue;
    }
    if (!spec->takesValue) {
      if (equals != std::string::npos) return failure("option " + shown + " takes no value");
      setFlag(options, spec->name);
      continue;
    }
    std::string value;
    // A "=" settles where the value is, even when nothing follows it: "--log= x" fails and does
    // not take "x" as the file.
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    error = setValue(options, spec->name, shown, value);
    if (!error.empty()) return failure(error);
  }

  // Combinations are checked after the loop because options come in any order and a later one may
  // replace an earlier: "--format=json --null --format=lines" passes.
  if (options.nullEnded &&
      (options.format == OutputFormat::kJson || options.format == OutputFormat::kCsv)) {
    return failure(std::string("--null does not go with --format=") +
                   (options.format == OutputFormat::kJson ? "json" : "csv"));
  }
  if (options.nullEnded && options.quoting == Quoting::kShell) {
    return failure("--null does not go with --quoting=shell", "NUL-ended paths are never quoted");
  }
  if (options.noCache && (!options.cacheFile.empty() || options.cacheStats)) {
    return failure(std::string("--no-cache does not go with ") +
                   (options.cacheStats ? "--cache-stats" : "--cache"));
  }
  if ((options.dryRun || options.actZero) && options.act == ScanAction::kNone) {
    return failure(std::string(options.dryRun ? "--dry-run" : "--act-zero") + " needs --act");
  }
  if (options.actZero && options.act != ScanAction::kDelete && options.act != ScanAction::kTrash) {
    return failure("--act-zero goes with --act=delete or --act=trash only",
                   "a zero-byte file shares no blocks that a link or a clone could free");
  }
  if (options.absoluteLinks && options.act != ScanAction::kSymlink) {
    return failure("--absolute goes with --act=symlink only");
  }
  // The defaults are 0 and the largest 64-bit value, so either option alone passes. Equal sizes
  // are allowed and pick files of exactly that size.
  if (options.minSize > options.maxSize) {
    return failure("--min-size is larger than --max-size");
  }
  parsed.ok = true;
  return parsed;
}

}  // namespace twinnow
