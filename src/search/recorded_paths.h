#ifndef TWINNOW_SEARCH_RECORDED_PATHS_H_
#define TWINNOW_SEARCH_RECORDED_PATHS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "files/platform.h"
#include "search/search_state.h"

namespace twinnow {

// Hash indexes over the records collected into aFiles during one walk: by path, and by the
// directory entry (folder identity and name) that a path names. They hold record indexes, not
// copies of the paths, and are valid only while aFiles is being filled; grouping reorders the
// table afterwards, and the next run starts them afresh.
class RecordedPaths {
 public:
  explicit RecordedPaths(const std::vector<tFileRec>& files);
  RecordedPaths(const RecordedPaths&) = delete;
  RecordedPaths& operator=(const RecordedPaths&) = delete;

  // Forgets every record.
  void clear();
  // True when a record with exactly this path (ordinal, case significant) has been added.
  bool hasPath(std::u16string_view path) const;
  // True when a record naming the entry `name` inside the folder `folder` has been added.
  // Always false for an unknown folder identity.
  bool hasEntry(const FileIdentity& folder, std::u16string_view name) const;
  // Notes record `index` of the table, whose path ends in `nameLength` units of entry name
  // inside the folder `folder`.
  void add(std::int32_t index, const FileIdentity& folder, std::size_t nameLength);

 private:
  struct Origin {
    FileIdentity folder;
    std::uint32_t nameLength = 0;
  };
  // A probe: the path or entry looked for, stood in by index kProbe during a lookup.
  static constexpr std::int32_t kProbe = -1;

  struct PathHash {
    const RecordedPaths* owner;
    std::size_t operator()(std::int32_t index) const;
  };
  struct PathEq {
    const RecordedPaths* owner;
    bool operator()(std::int32_t a, std::int32_t b) const;
  };
  struct EntryHash {
    const RecordedPaths* owner;
    std::size_t operator()(std::int32_t index) const;
  };
  struct EntryEq {
    const RecordedPaths* owner;
    bool operator()(std::int32_t a, std::int32_t b) const;
  };

  std::u16string_view pathOf(std::int32_t index) const;
  std::u16string_view nameOf(std::int32_t index) const;
  const FileIdentity& folderOf(std::int32_t index) const;

  const std::vector<tFileRec>& files_;
  std::vector<Origin> origins_;
  std::unordered_set<std::int32_t, PathHash, PathEq> byPath_;
  std::unordered_set<std::int32_t, EntryHash, EntryEq> byEntry_;
  // The probe's values; mutable so that the const lookups can set them.
  mutable std::u16string_view probePath_;
  mutable std::u16string_view probeName_;
  mutable FileIdentity probeFolder_;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_RECORDED_PATHS_H_
