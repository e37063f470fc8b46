// The scanner's option parser: parsing never fails without saying why, gives the same answer
// twice, and the options it gives, written back as a canonical command line, parse to the same
// options. Input: the arguments, each ended by a NUL byte (the last one need not be).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/scan_options.h"
#include "fuzz_check.h"

namespace {

using twinnow::EntrySource;
using twinnow::OutputFormat;
using twinnow::ScanOptions;

bool sameOptions(const ScanOptions& a, const ScanOptions& b) {
  return a.fast == b.fast && a.noZero == b.noZero && a.quiet == b.quiet && a.help == b.help &&
         a.version == b.version && a.liveLog == b.liveLog && a.logFile == b.logFile &&
         a.sources == b.sources && a.nullEnded == b.nullEnded && a.format == b.format &&
         a.threads == b.threads;
}

// Whether `arg` on its own parses as that one entry, and not as (part of) an option.
bool readsAsEntry(const std::string& arg) {
  const twinnow::ParsedArguments alone = twinnow::parseScanArguments({arg});
  return alone.ok && alone.options.sources.size() == 1 &&
         alone.options.sources[0] == EntrySource{EntrySource::Kind::kEntry, arg};
}

// Long options with joined values, then the sources in their order. An entry that reads as an
// option is an exclude pattern (it begins with "-" and a letter, from -e or after "--"), given
// back through --exclude so that list files may still follow it.
std::vector<std::string> render(const ScanOptions& o) {
  std::vector<std::string> args;
  if (o.fast) args.push_back("--fast");
  if (o.noZero) args.push_back("--no-zero");
  if (o.quiet) args.push_back("--quiet");
  if (o.nullEnded) args.push_back("--null");
  if (o.help) args.push_back("--help");
  if (o.version) args.push_back("--version");
  if (o.liveLog) args.push_back("--log=" + o.logFile);
  if (o.format == OutputFormat::kFdupes) args.push_back("--format=fdupes");
  if (o.format == OutputFormat::kJson) args.push_back("--format=json");
  if (o.threads != 0) args.push_back("--threads=" + std::to_string(o.threads));
  for (const EntrySource& source : o.sources) {
    if (source.kind == EntrySource::Kind::kListFile) {
      args.push_back("--list=" + source.text);
    } else if (readsAsEntry(source.text)) {
      args.push_back(source.text);
    } else {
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
  for (std::size_t start = 0; start < input.size();) {
    const std::size_t end = input.find('\0', start);
    args.emplace_back(input.substr(start, end == input.npos ? input.npos : end - start));
    if (end == input.npos) break;
    start = end + 1;
  }

  const twinnow::ParsedArguments parsed = twinnow::parseScanArguments(args);
  const twinnow::ParsedArguments again = twinnow::parseScanArguments(args);
  FUZZ_CHECK(parsed.ok == again.ok && parsed.error == again.error);
  if (!parsed.ok) {
    FUZZ_CHECK(!parsed.error.empty());
    return 0;
  }
  FUZZ_CHECK(sameOptions(parsed.options, again.options));
  FUZZ_CHECK(!parsed.options.liveLog || !parsed.options.logFile.empty());
  FUZZ_CHECK(parsed.options.threads <= twinnow::kMaxThreads);

  const twinnow::ParsedArguments reparsed = twinnow::parseScanArguments(render(parsed.options));
  FUZZ_CHECK(reparsed.ok && sameOptions(reparsed.options, parsed.options));
  return 0;
}
