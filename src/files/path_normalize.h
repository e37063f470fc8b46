#ifndef TWINNOW_FILES_PATH_NORMALIZE_H_
#define TWINNOW_FILES_PATH_NORMALIZE_H_

#include <cstdint>
#include <string>

#include "files/file_system.h"

namespace twinnow {

// A folder or file name as typed, made absolute: trimmed of blanks (bTrim), environment
// references expanded, resolved against the current folder, folded, in long-path form.
std::u16string normalizePath(FileSystem& fs, const std::u16string& text, bool bTrim = false);
// Expands %NAME% references pass after pass until nothing changes; stops after a bounded
// number of passes (circular or self-referring variables) with the last good pass's text.
std::u16string expandEnv(FileSystem& fs, const std::u16string& text);
// One expansion through the platform. `room` is the room in characters to try first; it
// becomes the room the expansion needed, or 0 when the platform refused (`text` is then given
// back unchanged).
std::u16string expandEnvStrings(FileSystem& fs, const std::u16string& text, std::uint32_t& room);
// Absolute, folded, plain form; the empty text for a server name without a share.
std::u16string resolvePath(FileSystem& fs, const std::u16string& text);
// The current folder in plain form, ending in a separator ("\" when it cannot be read).
std::u16string getCurDir(FileSystem& fs);
bool setCurDir(FileSystem& fs, const std::u16string& path);
bool setCurDrive(FileSystem& fs, const std::u16string& path);
bool setEnv(FileSystem& fs, const std::u16string& name, const std::u16string& value);

}  // namespace twinnow

#endif  // TWINNOW_FILES_PATH_NORMALIZE_H_
