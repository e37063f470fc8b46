#ifndef TWINNOW_SEARCH_RESULT_H_
#define TWINNOW_SEARCH_RESULT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files/platform.h"
#include "files/wipe.h"
#include "search/file_record.h"
#include "search/record_table.h"
#include "search/walked_tree.h"

namespace twinnow {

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

// What a run fills as it goes, as the engine works on it. Front ends see it through
// SearchResult, which shows only the records a run listed.
struct RunTables {
  // Files of one byte or more, [0, lastFile]; sorted by size, then within each set by path.
  // Once sorted, the table is closed by an empty end record at lastFile, so that the last size
  // group ends like every other.
  RecordTable files;
  std::int32_t lastFile = -1;
  bool endRecord = false;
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
  // The folders walked, when the request kept them.
  WalkedTree tree;
  // Whether the content reads that had to reach the disk took turns, one at a time (a root on
  // a disk that reports itself rotational, and no thread count asked for).
  bool readsTookTurns = false;
};

// The first `size` records of a table, to index and iterate.
class RecordRange {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = FileRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = const FileRecord*;
    using reference = const FileRecord&;

    Iterator() = default;
    Iterator(const RecordTable* table, std::size_t at) : table_(table), at_(at) {}
    const FileRecord& operator*() const { return (*table_)[at_]; }
    const FileRecord* operator->() const { return &(*table_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const RecordTable* table_ = nullptr;
    std::size_t at_ = 0;
  };

  RecordRange(const RecordTable& table, std::int32_t size)
      : table_(&table), size_(static_cast<std::size_t>(std::max(size, 0))) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const FileRecord& operator[](std::int32_t k) const {
    return (*table_)[static_cast<std::size_t>(k)];
  }
  Iterator begin() const { return Iterator(table_, 0); }
  Iterator end() const { return Iterator(table_, size_); }

 private:
  const RecordTable* table_;
  std::size_t size_;
};

// What a run found, kept until the next run starts: the records it listed and the sets among
// them. Record indices are stable once the run has ended (while it runs, records of a size
// group move as the group is sorted).
class SearchResult {
 public:
  SearchResult() = default;
  // A result made by hand (tests) from the tables a run would leave.
  explicit SearchResult(RunTables tables) : tables_(std::move(tables)) {}

  // Files of one byte or more, sorted by size, then within each set by path.
  RecordRange files() const {
    return RecordRange(tables_.files, tables_.lastFile + 1 - (tables_.endRecord ? 1 : 0));
  }
  // Zero-byte files, in the order they were listed; kept only when reported.
  RecordRange emptyFiles() const { return RecordRange(tables_.emptyFiles, tables_.lastEmpty + 1); }
  RecordRange records(RecordKind kind) const {
    return kind == RecordKind::kEmpty ? emptyFiles() : files();
  }
  // The record `index` of that kind, or null when the run listed none of that index.
  const FileRecord* record(RecordKind kind, std::int32_t index) const {
    const RecordRange range = records(kind);
    if (index < 0 || static_cast<std::size_t>(index) >= range.size()) return nullptr;
    return &range[index];
  }

  std::size_t setCount() const { return tables_.setStarts.size(); }
  // The members of set `k` (indices into files()): the copy to keep first.
  std::span<const std::int32_t> set(std::size_t k) const {
    const std::vector<std::size_t>& starts = tables_.setStarts;
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : tables_.setMembers.size();
    return std::span<const std::int32_t>(tables_.setMembers).subspan(starts[k], end - starts[k]);
  }
  // Files that could not be compared ("x" lines; indices into files()), in the order listed.
  const std::vector<std::int32_t>& unreadable() const { return tables_.unreadable; }
  const PassedOver& passedOver() const { return tables_.passedOver; }
  // The folders walked, when the request kept them.
  const WalkedTree& tree() const { return tables_.tree; }
  // Whether the content reads that had to reach the disk took turns, one at a time.
  bool readsTookTurns() const { return tables_.readsTookTurns; }

 private:
  // The engine fills the tables in place, so that a front end can follow a run.
  friend class SearchEngine;
  RunTables tables_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RESULT_H_
