#ifndef TWINNOW_SEARCH_RECORDED_PATHS_H_
#define TWINNOW_SEARCH_RECORDED_PATHS_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/platform.h"
#include "search/index_set.h"
#include "search/result.h"

namespace twinnow {

// Hash indexes over the records collected into the files table during one walk: by path, and by the
// directory entry (folder identity and name) that a path names. They hold record indexes, not
// copies of the paths, and are valid only while the table is being filled; grouping reorders the
// table afterwards, and the next run starts them afresh.
class RecordedPaths {
 public:
  explicit RecordedPaths(const RecordTable& files) : files_(files) {}
  RecordedPaths(const RecordedPaths&) = delete;
  RecordedPaths& operator=(const RecordedPaths&) = delete;

  // Forgets every record, giving the memory of the indexes back.
  void clear();
  // True when a record with exactly this path (ordinal, case significant) has been added.
  bool hasPath(std::u16string_view path) const;
  // True when a record naming the entry `name` inside the folder `folder` has been added.
  // Always false for an unknown folder identity.
  bool hasEntry(const FileIdentity& folder, std::u16string_view name) const;
  // Notes record `index` of the table, whose path ends in `nameLength` units of entry name
  // inside the folder `folder`.
  void add(std::int32_t index, const FileIdentity& folder, std::size_t nameLength);

  // Folders are numbered as their first record is added; far fewer than files.
  static constexpr std::uint32_t kNoFolder = 0xFFFFFFFF;
  // hasPath and hasEntry at once, keeping the hashes for adding the record after it.
  struct Probe {
    bool recorded = false;
    std::uint64_t pathHash = 0;
    std::uint32_t folder = kNoFolder;
    std::uint64_t entryHash = 0;
  };
  Probe probe(std::u16string_view path, const FileIdentity& folder, std::u16string_view name) const;
  // add() for the record that `probe` looked for, now at `index`.
  void add(std::int32_t index, const FileIdentity& folder, std::size_t nameLength,
           const Probe& probe);

 private:
  struct Origin {
    std::uint32_t folder = kNoFolder;
    std::uint32_t nameLength = 0;
    // The record's hashes in byPath_ and byEntry_.
    std::uint64_t pathHash = 0;
    std::uint64_t entryHash = 0;
  };
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const;
  };

  // Both views point into scratch_ for a path stored a byte a unit: good until the next call.
  std::u16string_view pathOf(std::int32_t index) const;
  std::u16string_view nameOf(std::int32_t index) const;
  // The folder's number, kNoFolder when no record of it has been added.
  std::uint32_t folderNumber(const FileIdentity& folder) const;
  static std::uint64_t pathHash(std::u16string_view path);
  static std::uint64_t entryHash(std::uint32_t folder, std::u16string_view name);

  const RecordTable& files_;
  // Per record, by index.
  std::deque<Origin> origins_;
  std::unordered_map<FileIdentity, std::uint32_t, IdentityHash> folders_;
  // The folder looked up last: the walk hands over a folder's entries one after another.
  mutable FileIdentity lastFolder_;
  mutable std::uint32_t lastNumber_ = kNoFolder;
  IndexSet byPath_;
  IndexSet byEntry_;
  mutable std::u16string scratch_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORDED_PATHS_H_
