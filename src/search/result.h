#ifndef TWINNOW_SEARCH_RESULT_H_
#define TWINNOW_SEARCH_RESULT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/platform.h"
#include "files/wipe.h"
#include "search/hash_text.h"
#include "search/record_path.h"
#include "search/record_table.h"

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

// Indexed like a vector, grown by blocks that never move.
using RecordTable = BlockTable<FileRecord>;

// What a run's walk passed over, counted for the end of its status text.
struct PassedOver {
  std::int32_t linksNotFollowed = 0;
  std::int32_t foldersNotListed = 0;
  std::int32_t pathsTooLong = 0;
  // Plain form: the first few folders not listed (the count says how many there were), and
  // every folder entry that was not there to walk.
  std::vector<std::u16string> notListedNames;
  std::vector<std::u16string> missingFolders;
};

// Which table a record index points into: files of one byte or more, or zero-byte files.
enum class RecordKind { kFile, kEmpty };

// What a run found, kept until the next run starts. Record indices are stable once the run has
// ended (while it runs, records of a size group move as the group is sorted).
struct SearchResult {
  // Files of one byte or more, [0, lastFile]; sorted by size, then within each set by path.
  // The run may leave an empty end record past lastFile.
  RecordTable files;
  std::int32_t lastFile = -1;
  // Zero-byte files, in the order they were listed, [0, lastEmpty]; kept only when reported.
  RecordTable emptyFiles;
  std::int32_t lastEmpty = -1;
  // The sets of identical files in the order they were listed: set k holds the indices into
  // `files` from setStarts[k] to setStarts[k + 1] (or the end) of setMembers, the copy to keep
  // first, the duplicates after it in the order of their lines.
  std::vector<std::int32_t> setMembers;
  std::vector<std::size_t> setStarts;
  // Files that could not be compared ("x" lines), in the order they were listed.
  std::vector<std::int32_t> unreadable;
  PassedOver passedOver;
  // Whether the content reads that had to reach the disk took turns, one at a time (a root on
  // a disk that reports itself rotational, and no thread count asked for).
  bool readsTookTurns = false;

  std::size_t setCount() const { return setStarts.size(); }
  // The members of set `k`: the copy to keep first.
  std::span<const std::int32_t> set(std::size_t k) const {
    const std::size_t end = k + 1 < setStarts.size() ? setStarts[k + 1] : setMembers.size();
    return std::span<const std::int32_t>(setMembers).subspan(setStarts[k], end - setStarts[k]);
  }
  const RecordTable& table(RecordKind kind) const {
    return kind == RecordKind::kEmpty ? emptyFiles : files;
  }
  // The record `index` of the table, or null when the table has none of that index.
  const FileRecord* record(RecordKind kind, std::int32_t index) const {
    const std::int32_t last = kind == RecordKind::kEmpty ? lastEmpty : lastFile;
    if (index < 0 || index > last) return nullptr;
    return &table(kind)[static_cast<std::size_t>(index)];
  }
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RESULT_H_
