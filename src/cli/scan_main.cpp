#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "cli/interrupt.h"
#include "cli/scan.h"
#include "cli/scan_help.h"
#include "cli/scan_options.h"
#include "files/platform.h"
#include "files/terminal.h"
#include "util/utf8.h"

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// --help and --version: the text on standard output, and exit status 1 when it cannot all be
// written (a full disk, a closed pipe), as GNU programs do.
int printText(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return twinnow::kExitDone;
  const int error = errno;
  std::fprintf(stderr, "twinnow-scan: write error: %s\n", std::strerror(error));
  return twinnow::kExitFailed;
}

int scanMain(const std::vector<std::string>& args) {
  using namespace twinnow;
#ifdef _WIN32
  // Result lines end in LF on every platform, and paths are written as their bytes; a list on
  // standard input is read with its own line ends.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif

  const ParsedArguments parsed = parseScanArguments(args);
  if (!parsed.ok) return usageError(stderr, parsed.error, parsed.hint);
  if (parsed.options.help) return printText(scanHelp());
  if (parsed.options.version) return printText(scanVersion());

  // Before the interrupt handler's thread: the platform prepares the process while it has one.
  Platform& platform = systemPlatform();
  TerminalStreams terminals;
  terminals.err = streamTarget(kStderr) == StreamTarget::kTerminal;
  terminals.outTerminal = streamTarget(kStdout) == StreamTarget::kTerminal;
  if (sameTerminal(kStdout, kStderr)) {
    terminals.out = TerminalStreams::Out::kSameTerminal;
  } else if (streamTarget(kStdout) == StreamTarget::kPipe) {
    terminals.out = TerminalStreams::Out::kPipe;
  }
  // Measured again only when the terminal says it was resized, where it can say so.
  const bool resizesWatched = terminals.err && watchTerminalResizes();
  terminals.columns = [resizesWatched, seen = ~0u, width = 0u]() mutable {
    if (!resizesWatched) return terminalColumns(kStderr);
    if (const unsigned resizes = terminalResizes(); resizes != seen) {
      seen = resizes;
      width = terminalColumns(kStderr);
    }
    return width;
  };
  // A second Ctrl-C exits at once, a third once files are acted on; what was printed so far
  // still goes out.
  installInterruptHandler(
      [err = terminals.err] {
        std::fflush(stdout);
        if (err) std::fputc('\n', stderr);  // off the progress line
      },
      kExitInterrupted);
  return runScan(parsed.options, platform, stdin, stdout, stderr, terminals, interruptCount,
                 deferInterruptExit, true);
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
int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Every listing and reading thread gets an arena of its own, and each arena keeps up to
  // 256 KiB spare at its top: with 30 threads that was a tenth of the memory a file costs on
  // a source tree. The buffers that make up most of what those threads allocate are held per
  // thread for the whole run, so giving the spare back costs nothing measurable.
  mallopt(M_TOP_PAD, 0);
  mallopt(M_TRIM_THRESHOLD, 32 * 1024);
#endif
  return scanMain({argv + 1, argv + argc});
}
#endif
