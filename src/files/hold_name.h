#ifndef TWINNOW_FILES_HOLD_NAME_H_
#define TWINNOW_FILES_HOLD_NAME_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace twinnow {

// The name of a private folder a wipe holds a file in, beside the file: ".twinnow-wipe-" and
// the process id, a clock reading and a counter ("PID-TICKS-N", the last two in hex), so that a
// later run can tell whether the run that made it is still going.
std::string holdFolderName(std::uint64_t pid, std::uint64_t ticks, std::uint64_t counter);

// Whether `name` is exactly such a name; `*pid` is then the process id in it.
bool parseHoldFolderName(std::u16string_view name, std::uint64_t* pid);

}  // namespace twinnow

#endif  // TWINNOW_FILES_HOLD_NAME_H_
