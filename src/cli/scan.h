#ifndef TWINNOW_CLI_SCAN_H_
#define TWINNOW_CLI_SCAN_H_

#include <cstdio>
#include <functional>

#include "cli/scan_options.h"
#include "files/platform.h"

namespace twinnow {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// One scan as the options ask: the shared start-up, the MD5 module check, the folder list
// built through the add rule, the optional live log, then the Run command. Entries and file
// names in `options` are UTF-8 (on POSIX a name's own bytes, which decode losslessly). Result
// lines go to `out` in the same encoding, one per LF, status texts and messages to `err`.
// `interruptPending` plays the Cancel button. Returns the exit status.
int runScan(const ScanOptions& options, Platform& platform, std::FILE* out, std::FILE* err,
            const std::function<bool()>& interruptPending);

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_H_
