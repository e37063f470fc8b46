#ifndef TWINNOW_CLI_LIST_STREAM_H_
#define TWINNOW_CLI_LIST_STREAM_H_

#include <cstdio>
#include <string>

#include "model/folder_list_file.h"
#include "util/byte_files.h"

namespace twinnow {

// A folder list read from a C stream rather than through the platform's text files, which
// take regular files only: standard input ("-l -"), and on POSIX any file that opens for
// reading, such as a FIFO, /dev/stdin or a shell's process substitution.

// Reads the folder list on `stream` as the window reads a list file (readOpenFolderList: a
// byte-order mark taken, CR LF, LF or CR ending a line, a NUL a fault; `narrow`'s code page).
// A read error is a fault with the system's reason.
FolderListFault readListStream(std::FILE* stream, ByteFiles& narrow, FolderListLines* lines);

// True when `path` (the system's own bytes) names something that reads as a stream only: no
// regular file and no folder. Such a file is opened once, by readListStreamFile: a probe that
// opened and closed a FIFO would let its writer go on into a pipe without a reader, which
// kills it. POSIX only (false on Windows).
bool isStreamFile(const std::string& path);

// Opens the file at `path` (the system's own bytes) once and reads it with readListStream; a
// file that cannot be opened, or a folder, is a fault with the system's reason. POSIX only: on
// Windows list files are read through the platform.
FolderListFault readListStreamFile(const std::string& path, ByteFiles& narrow,
                                   FolderListLines* lines);

}  // namespace twinnow

#endif  // TWINNOW_CLI_LIST_STREAM_H_
