/*
 * Reads a batch of listed files one after another; a failure status for one does not stop the
 * rest.
 */
#include "files/platform.h"

namespace twinnow {

void Platform::readListedFiles(ListedRead* reads, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    ListedRead& one = reads[i];
    one.count = 0;
    // Scoped to one iteration, so each file closes before the next opens.
    std::unique_ptr<ReadableFile> file;
    one.status = openListedFile(one.path, &file);
    one.opened = one.status.ok();
    if (one.opened) one.status = file->read(one.buffer, one.length, &one.count);
  }
}

}  // namespace twinnow
