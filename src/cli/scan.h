#ifndef TWINNOW_CLI_SCAN_H_
#define TWINNOW_CLI_SCAN_H_

#include <cstdio>
#include <functional>
#include <string>

#include "cli/scan_options.h"
#include "files/platform.h"

namespace twinnow {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// Which of the output streams are terminals: on one, standard error shows a progress line.
struct TerminalStreams {
  bool out = false;
  bool err = false;
};

// One scan as the options ask: the shared start-up, the MD5 module check, the folder list
// built through the add rule, the optional live log, then the Run command. Entries and file
// names in `options` are UTF-8 (on POSIX a name's own bytes, which decode losslessly). Results
// go to `out` in the same encoding and the options' format, status texts and messages to
// `err`. `interruptPending` plays the Cancel button. Returns the exit status.
int runScan(const ScanOptions& options, Platform& platform, std::FILE* out, std::FILE* err,
            TerminalStreams terminals, const std::function<bool()>& interruptPending);

// A bad command line: `error`, the usage line and where to find more, on `err`. Returns
// kExitUsage.
int usageError(std::FILE* err, const std::string& error);

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_H_
