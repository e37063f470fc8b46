#ifndef TWINNOW_FILES_WIN32_PLATFORM_WIN32_H_
#define TWINNOW_FILES_WIN32_PLATFORM_WIN32_H_

#include <cstdint>
#include <functional>
#include <string>

#include "files/platform.h"

namespace twinnow::win32 {

// Makes versionPlatformId report `platformId` instead of GetVersionExA's answer (0 restores
// the real answer). For tests that run the 9x family on an NT system; the narrow routines work
// there too.
void overrideVersionPlatformId(std::uint32_t platformId);

// The identity of a file-system object from GetFileInformationByHandle's volume serial and file
// index. Unknown for the index 0, which file systems without file ids (some network and
// user-mode ones) give for every object: those objects must not be taken for one another.
FileIdentity fileIdentity(std::uint32_t volume, std::uint32_t indexHigh, std::uint32_t indexLow);

// Runs `readView`; false when reading a mapped view raised an in-page error (the file's
// storage went away under the mapping) instead of ending the program.
bool runGuardedViewRead(const std::function<void()>& readView);

// GetFinalPathNameByHandle of the object at `path`: its name with every link and junction
// resolved ("\\?\" form from the wide routine). Empty when it cannot be opened or the routine
// does not exist (the 9x family, NT before Vista).
std::u16string finalPathW(const std::u16string& path);
std::string finalPathA(const std::string& path);

}  // namespace twinnow::win32

#endif  // TWINNOW_FILES_WIN32_PLATFORM_WIN32_H_
