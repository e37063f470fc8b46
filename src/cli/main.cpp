#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "cli/interrupt.h"
#include "cli/scan.h"
#include "cli/scan_options.h"
#include "files/platform.h"
#include "util/utf8.h"

#ifndef TWINNOW_VERSION
#define TWINNOW_VERSION "0.0.0"
#endif

namespace {

int scanMain(const std::vector<std::string>& args) {
  using namespace twinnow;
#ifdef _WIN32
  // Result lines end in LF on every platform, and paths are written as their bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif

  const ParsedArguments parsed = parseScanArguments(args);
  if (!parsed.ok) return usageError(stderr, parsed.error);
  if (parsed.options.help) {
    std::fputs(scanUsage().c_str(), stdout);
    return kExitDone;
  }
  if (parsed.options.version) {
    std::puts("twinnow-scan " TWINNOW_VERSION);
    return kExitDone;
  }

  TerminalStreams terminals;
#ifdef _WIN32
  terminals.out = _isatty(_fileno(stdout)) != 0;
  terminals.err = _isatty(_fileno(stderr)) != 0;
#else
  terminals.out = isatty(STDOUT_FILENO) != 0;
  terminals.err = isatty(STDERR_FILENO) != 0;
#endif
  // A second Ctrl-C exits at once; what was printed so far still goes out.
  installInterruptHandler(
      [terminals] {
        std::fflush(stdout);
        if (terminals.err) std::fputc('\n', stderr);  // off the progress line
      },
      kExitInterrupted);
  return runScan(parsed.options, systemPlatform(), stdout, stderr, terminals, interruptPending);
}

}  // namespace

#ifdef _WIN32
// The wide command line, in UTF-8: a folder named outside the ANSI code page still reaches the
// scan.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(twinnow::utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  return scanMain(args);
}
#else
int main(int argc, char** argv) { return scanMain({argv + 1, argv + argc}); }
#endif
