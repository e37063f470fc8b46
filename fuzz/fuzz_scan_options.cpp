// The scanner's option parser: parsing never fails without saying why, gives the same answer
// twice, and the options it gives, written back as a canonical command line, parse to the same
// options. Input: the arguments, each ended by a NUL byte (the last one need not be).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/scan_options.h"
#include "fuzz_check.h"

namespace {

using twinnow::EntrySource;
using twinnow::FolderScan;
using twinnow::OutputFormat;
using twinnow::Quoting;
using twinnow::ScanAction;
using twinnow::ScanOptions;
using twinnow::SetOrder;

// The harness uses this both for the repeat parse and for the round trip. A field without a term
// here is not compared, so a new option needs a term here and a line in render: with the term
// alone, a non-default value is lost in the rendering and the round trip fails; with neither, the
// loss goes unnoticed.
bool sameOptions(const ScanOptions& a, const ScanOptions& b) {
  return a.fast == b.fast && a.noZero == b.noZero && a.quiet == b.quiet && a.help == b.help &&
         a.version == b.version && a.liveLog == b.liveLog && a.logFile == b.logFile &&
         a.sources == b.sources && a.nullEnded == b.nullEnded && a.format == b.format &&
         a.threads == b.threads && a.order == b.order && a.quoting == b.quoting &&
         a.summaryOnly == b.summaryOnly && a.act == b.act && a.dryRun == b.dryRun &&
         a.actZero == b.actZero && a.absoluteLinks == b.absoluteLinks && a.minSize == b.minSize &&
         a.maxSize == b.maxSize && a.oneFileSystem == b.oneFileSystem && a.maxDepth == b.maxDepth &&
         a.omitHardlinks == b.omitHardlinks && a.folders == b.folders && a.noCache == b.noCache &&
         a.cacheFile == b.cacheFile && a.cacheStats == b.cacheStats;
}

// Searches the table in order and gives null for a value that is not in it, which render takes as
// "write no option". The array is taken by reference so that its length N is deduced and the loop
// covers the whole table.
template <typename Enum, std::size_t N>
const char* nameOf(const std::pair<Enum, const char*> (&names)[N], Enum value) {
  for (const auto& [named, name] : names) {
    if (named == value) return name;
  }
  return nullptr;
}

// The words in these tables are put on the command line as they stand, so they must be spelled as
// the parser takes them.
constexpr std::pair<SetOrder, const char*> kOrders[] = {
    {SetOrder::kSize, "size"}, {SetOrder::kCount, "count"}, {SetOrder::kPath, "path"}};
constexpr std::pair<Quoting, const char*> kQuotings[] = {{Quoting::kLiteral, "literal"},
                                                         {Quoting::kShell, "shell"}};
constexpr std::pair<ScanAction, const char*> kActions[] = {{ScanAction::kDelete, "delete"},
                                                           {ScanAction::kTrash, "trash"},
                                                           {ScanAction::kHardlink, "hardlink"},
                                                           {ScanAction::kReflink, "reflink"},
                                                           {ScanAction::kSymlink, "symlink"}};
constexpr std::pair<FolderScan, const char*> kFolderScans[] = {{FolderScan::kLayout, "layout"},
                                                               {FolderScan::kContent, "content"}};

// Whether `arg` on its own parses as that one entry, and not as (part of) an option.
bool readsAsEntry(const std::string& arg) {
  // The parser itself is asked, on a command line of this one argument, so its rules for telling
  // entries from options are not repeated here.
  const twinnow::ParsedArguments alone = twinnow::parseScanArguments({arg});
  // The size is tested before the first source is read. Comparing kind and text also turns down an
  // argument that parses but comes back as something else, such as a list file.
  return alone.ok && alone.options.sources.size() == 1 &&
         alone.options.sources[0] == EntrySource{EntrySource::Kind::kEntry, arg};
}

// Long options with joined values, then the sources in their order. An entry that reads as an
// option is an exclude pattern (it begins with "-" and a letter, from -e or after "--"), given
// back through --exclude so that list files may still follow it.
std::vector<std::string> render(const ScanOptions& o) {
  // An option is written only where its value differs from the one that stands for "not given".
  // Values are joined with "=", so a value that begins with "-" stays part of its option.
  std::vector<std::string> args;
  if (o.fast) args.push_back("--fast");
  if (o.noZero) args.push_back("--no-zero");
  if (o.quiet) args.push_back("--quiet");
  if (o.nullEnded) args.push_back("--null");
  if (o.help) args.push_back("--help");
  if (o.version) args.push_back("--version");
  // The flag and the file name travel in one option: a name set without the flag would be dropped
  // here, and the round trip would fail.
  if (o.liveLog) args.push_back("--log=" + o.logFile);
  if (o.format == OutputFormat::kFdupes) args.push_back("--format=fdupes");
  if (o.format == OutputFormat::kJson) args.push_back("--format=json");
  if (o.format == OutputFormat::kCsv) args.push_back("--format=csv");
  if (o.threads != 0) args.push_back("--threads=" + std::to_string(o.threads));
  if (const char* name = nameOf(kOrders, o.order)) args.push_back(std::string("--sort=") + name);
  if (const char* name = nameOf(kQuotings, o.quoting)) {
    args.push_back(std::string("--quoting=") + name);
  }
  if (o.summaryOnly) args.push_back("--summary");
  if (const char* name = nameOf(kActions, o.act)) args.push_back(std::string("--act=") + name);
  if (o.dryRun) args.push_back("--dry-run");
  if (o.actZero) args.push_back("--act-zero");
  if (o.absoluteLinks) args.push_back("--absolute");
  if (o.minSize != 0) args.push_back("--min-size=" + std::to_string(o.minSize));
  // The largest value stands for "no limit" and is left out, as is a minimum of 0. The depth limit
  // below works the same way with its 32-bit maximum.
  if (o.maxSize != std::numeric_limits<std::uint64_t>::max()) {
    args.push_back("--max-size=" + std::to_string(o.maxSize));
  }
  if (o.oneFileSystem) args.push_back("--one-file-system");
  if (o.maxDepth != std::numeric_limits<std::uint32_t>::max()) {
    args.push_back("--max-depth=" + std::to_string(o.maxDepth));
  }
  if (o.omitHardlinks) args.push_back("--omit-hardlinks");
  if (const char* name = nameOf(kFolderScans, o.folders)) {
    args.push_back(std::string("--folders=") + name);
  }
  if (o.noCache) args.push_back("--no-cache");
  // There is no separate flag for the cache file, so an empty name means that none was given.
  if (!o.cacheFile.empty()) args.push_back("--cache=" + o.cacheFile);
  if (o.cacheStats) args.push_back("--cache-stats");
  // The order must be kept, since sameOptions compares the sources as a sequence.
  for (const EntrySource& source : o.sources) {
    if (source.kind == EntrySource::Kind::kListFile) {
      args.push_back("--list=" + source.text);
    } else if (readsAsEntry(source.text)) {
      args.push_back(source.text);
    } else {
      // What does not read as an entry must be "-" with at least one character after it. The dash
      // is dropped because --exclude stands for it: "-foo" goes out as "--exclude=foo" and must
      // come back as "-foo".
      FUZZ_CHECK(source.text.size() > 1 && source.text[0] == '-');
      args.push_back("--exclude=" + source.text.substr(1));
    }
  }
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  // The bytes "a", NUL, NUL, "b" give three arguments, "a", an empty one and "b". "a" and a final
  // NUL give just "a", because start then equals the size and the loop ends. Empty input gives no
  // arguments.
  for (std::size_t start = 0; start < input.size();) {
    const std::size_t end = input.find('\0', start);
    args.emplace_back(input.substr(start, end == input.npos ? input.npos : end - start));
    if (end == input.npos) break;
    start = end + 1;
  }

  const twinnow::ParsedArguments parsed = twinnow::parseScanArguments(args);
  const twinnow::ParsedArguments again = twinnow::parseScanArguments(args);
  // The error text is compared on success as well as on failure.
  FUZZ_CHECK(parsed.ok == again.ok && parsed.error == again.error);
  if (!parsed.ok) {
    FUZZ_CHECK(!parsed.error.empty());
    return 0;
  }
  FUZZ_CHECK(sameOptions(parsed.options, again.options));
  FUZZ_CHECK(!parsed.options.liveLog || !parsed.options.logFile.empty());
  FUZZ_CHECK(parsed.options.threads <= twinnow::kMaxThreads);

  // The options are compared, not the command lines: render puts options in its own order ahead of
  // the sources, so its text may differ from the arguments that were read.
  const twinnow::ParsedArguments reparsed = twinnow::parseScanArguments(render(parsed.options));
  FUZZ_CHECK(reparsed.ok && sameOptions(reparsed.options, parsed.options));
  return 0;
}
