#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/interrupt.h"
#include "cli/scan.h"
#include "cli/scan_options.h"
#include "files/platform.h"

#ifndef TWINNOW_VERSION
#define TWINNOW_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  using namespace twinnow;
#ifdef _WIN32
  // Result lines end in LF on every platform, and paths are written as their bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif

  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedArguments parsed = parseScanArguments(args);
  if (!parsed.ok) {
    const std::string usage = scanUsage();
    std::fprintf(stderr, "twinnow-scan: %s\n%s\nTry 'twinnow-scan --help' for more.\n",
                 parsed.error.c_str(), usage.substr(0, usage.find('\n')).c_str());
    return kExitUsage;
  }
  if (parsed.options.bHelp) {
    std::fputs(scanUsage().c_str(), stdout);
    return kExitDone;
  }
  if (parsed.options.bVersion) {
    std::puts("twinnow-scan " TWINNOW_VERSION);
    return kExitDone;
  }

  installInterruptHandler();
  return runScan(parsed.options, systemPlatform(), stdout, stderr, interruptPending);
}
