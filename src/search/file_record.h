#ifndef TWINNOW_SEARCH_FILE_RECORD_H_
#define TWINNOW_SEARCH_FILE_RECORD_H_

#include <cstdint>

#include "files/platform.h"
#include "files/wipe.h"
#include "search/hash_text.h"
#include "search/record_path.h"

namespace twinnow {

// One file a run listed. The last write time and identity are the walk's, kept so that acting
// on the file later can tell whether it is still the one that was listed; with the change time
// (0 where the walk gives none) they find its digests remembered from earlier runs.
struct FileRecord {
  std::uint64_t size = 0;
  RecordPath path;  // long-path form
  HashText hash;
  std::uint64_t lastWrite = 0;
  FileIdentity id;
  std::uint64_t changeTime = 0;
};

// What the run saw of a record's file, for acting on it later.
inline ListedFile listedFile(const FileRecord& record) {
  return ListedFile{record.path.text(), record.size, record.lastWrite, record.id};
}

// Whether two records are one file under two names (hard links, or one file reached twice).
inline bool sameFileObject(const FileRecord& a, const FileRecord& b) {
  return a.id.known && a.id == b.id;
}

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_FILE_RECORD_H_
