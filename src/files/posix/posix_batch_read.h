#ifndef TWINNOW_FILES_POSIX_POSIX_BATCH_READ_H_
#define TWINNOW_FILES_POSIX_POSIX_BATCH_READ_H_

#include <cstddef>
#include <string>

#include "files/platform.h"
#include "files/posix/posix_folder_table.h"

namespace twinnow::posix {

// How a batch of listed files is read.
enum class BatchReading {
  // Through an io_uring of the calling thread: each file opened into a slot of the ring's own
  // table, read and closed by linked requests, many files a call. The process's descriptor
  // table, whose lock every open and close takes, is never touched.
  kRing,
  // One open, read and close per file.
  kCalls,
};

// What this process reads batches with: kRing where the kernel has io_uring with linked direct
// descriptors (Linux 5.18 and later) and lets this process use it (no seccomp filter, no
// kernel.io_uring_disabled, built with liburing), unless TWINNOW_NO_IO_URING is set; kCalls
// otherwise. Decided once.
BatchReading batchReading();

// Platform::readListedFiles with `paths` the files' UTF-8 paths, by batchReading's way, or by
// `forced` where given. A ring that fails after it was set up leaves the rest to kCalls. With
// `folders`, each file is opened by its name in its folder there (see FolderTable).
void readListedFiles(ListedRead* reads, const std::string* paths, std::size_t count,
                     FolderTable* folders = nullptr);
void readListedFiles(ListedRead* reads, const std::string* paths, std::size_t count,
                     BatchReading forced, FolderTable* folders = nullptr);

}  // namespace twinnow::posix

#endif  // TWINNOW_FILES_POSIX_POSIX_BATCH_READ_H_
