#ifndef TWINNOW_CLI_LIST_STREAM_H_
#define TWINNOW_CLI_LIST_STREAM_H_

#include <cstdio>
#include <functional>
#include <string>

#include "util/byte_files.h"

namespace twinnow {

// A folder list read from a C stream rather than through the platform's text files, which
// take regular files only: standard input ("-l -"), and on POSIX any file that opens for
// reading, such as a FIFO, /dev/stdin or a shell's process substitution.

// Hands every non-empty line of `stream` to `addLine`, read as the text-file slot reads a
// list file (a byte-order mark skipped; CR LF, LF or CR end a line; `narrow`'s code page).
// False on a read error, with `*reason` in the system's words; the lines before it are added.
bool readListStream(std::FILE* stream, ByteFiles& narrow,
                    const std::function<void(const std::u16string& line)>& addLine,
                    std::string* reason);

// True when `path` (the system's own bytes) names something that reads as a stream only: no
// regular file and no folder. Such a file is opened once, by openListStream: a probe that
// opened and closed a FIFO would let its writer go on into a pipe without a reader, which
// kills it. POSIX only (false on Windows).
bool isStreamFile(const std::string& path);

// Opens the file at `path` (the system's own bytes) for readListStream; null with `*reason`
// set when it cannot be opened or is a folder. POSIX only: on Windows list files are read
// through the platform.
std::FILE* openListStream(const std::string& path, std::string* reason);

}  // namespace twinnow

#endif  // TWINNOW_CLI_LIST_STREAM_H_
