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

// Where the output streams go: on a terminal, standard error shows a progress line, which
// must not get in the way of result lines that reach the same terminal.
struct TerminalStreams {
  enum class Out {
    kApart,         // a file, or another terminal
    kSameTerminal,  // the progress line is blanked for each result line, then drawn again
    kPipe,          // its reader may print to the terminal at any time: the progress line
                    // is blanked for good before the first result line
  };
  Out out = Out::kApart;
  bool outTerminal = false;  // standard output is a terminal, this one or another
  bool err = false;
  // The width of standard error's terminal now (0: unknown); may be empty.
  std::function<unsigned()> columns;
};

// One scan as the options ask: the shared start-up, the MD5 module check, the folder list
// built through the add rule, the optional live log, then the Run command. Entries and file
// names in `options` are UTF-8 (on POSIX a name's own bytes, which decode losslessly). Results
// go to `out` in the same encoding and the options' format, status texts and messages to
// `err`; a list file named "-" is read from `in`. `interrupts` (how many times the user has
// asked to stop; asked on any thread) plays the Cancel button; `actionsBegin`, unless empty, is
// called right before the first file is acted on. `processEnds`: the process ends once this
// returns, so the run's records are left to its exit rather than freed one by one (a tenth of
// a second on a million files). Returns the exit status.
int runScan(const ScanOptions& options, Platform& platform, std::FILE* in, std::FILE* out,
            std::FILE* err, const TerminalStreams& terminals,
            const std::function<int()>& interrupts, const std::function<void()>& actionsBegin = {},
            bool processEnds = false);

// A bad command line: `error`, then `hint` unless empty, the usage line and where to find
// more, on `err`. Returns kExitUsage.
int usageError(std::FILE* err, const std::string& error, const std::string& hint = {});

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_H_
