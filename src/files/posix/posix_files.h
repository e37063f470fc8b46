#ifndef TWINNOW_FILES_POSIX_POSIX_FILES_H_
#define TWINNOW_FILES_POSIX_POSIX_FILES_H_

#include <functional>
#include <memory>
#include <string>

#include "files/platform.h"

namespace twinnow::posix {

class FolderTable;

// Opens `path` (UTF-8 bytes) without blocking on FIFOs or devices and keeps the descriptor only
// for regular files (and folders when `allowFolder`), so nothing but real files is ever read,
// truncated or mapped. The descriptor stays non-blocking. -1 on failure, with `*status`.
int openRegular(const std::string& path, int flags, bool allowFolder, Status* status);

// A regular file or folder opened for reading, hinted for sequential reading once it is read
// in large amounts.
Status openForReading(const std::string& path, std::unique_ptr<ReadableFile>* file);
// A regular file, folders refused, for comparing it with a held one.
Status openForComparing(const std::string& path, std::unique_ptr<ReadableFile>* file);
// A readable file over `fd`, a regular file's descriptor that it then owns.
std::unique_ptr<ReadableFile> readableFileOf(int fd);
// The same without the type check at opening: its size and mapping check the type instead,
// and its reads fail or come back at another length for anything else. With `folders`, by its
// name in its folder there (see FolderTable).
Status openListedFile(const std::string& path, std::unique_ptr<ReadableFile>* file,
                      FolderTable* folders = nullptr);
// A text file of the text-file slot.
Status openBytes(const std::string& path, ByteFiles::OpenMode mode,
                 std::unique_ptr<ByteFile>* file);
// Runs `readView`; a failure instead of SIGBUS when a mapped page is gone.
Status guardViewRead(const std::function<void()>& readView);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_FILES_H_
