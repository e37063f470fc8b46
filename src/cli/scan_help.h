#ifndef TWINNOW_CLI_SCAN_HELP_H_
#define TWINNOW_CLI_SCAN_HELP_H_

#include <string>

namespace twinnow {

// The --help text, GNU style: the usage line first, no line over 79 columns, the bug report
// address and the home page last.
std::string scanHelp();

// The usage line alone, for usage errors.
std::string scanUsageLine();

// The --version text: name, version, copyright and licence.
std::string scanVersion();

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_HELP_H_
