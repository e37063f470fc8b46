#ifndef TWINNOW_SEARCH_STARTUP_H_
#define TWINNOW_SEARCH_STARTUP_H_

#include <string>

#include "files/file_system.h"

namespace twinnow {

// The start-up steps both front ends share, in order: the program's folder (with a trailing
// separator), platform detection, "CWD" set to the program's folder for folder entries to
// refer to. Returns the program's folder (sAppPath).
std::u16string startUp(FileSystem& fs);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_STARTUP_H_
