#ifndef TWINNOW_MODEL_FOLDER_LIST_H_
#define TWINNOW_MODEL_FOLDER_LIST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_system.h"
#include "files/path_rules.h"
#include "model/add_rule.h"
#include "model/folder_list_file.h"
#include "search/request.h"

namespace twinnow {

// The folder list both front ends run: folder entries and "+"/"-" patterns in the user's order,
// each added through the add rule. The window draws its list box from it; the scanner builds
// it from its arguments. Indexes are the list box's: from 0, -1 for no selection.
class FolderList {
 public:
  const std::vector<std::u16string>& entries() const { return entries_; }
  std::int32_t size() const { return static_cast<std::int32_t>(entries_.size()); }
  const std::u16string& at(std::int32_t index) const { return entries_.at(index); }

  // Appends the typed text as the add rule decides; the decision says what happened.
  AddDecision add(const std::u16string& typed, const PathRules& rules);
  // Adds a list file's lines in order, each through the add rule; each line is released as it
  // is taken, so that a long one is held once.
  void addLines(FolderListLines& lines, const PathRules& rules);

  // Removes entry `index` into `*removed`. The index to select then: the entry that took its
  // place, else the new last one (-1 when none is left); nothing when `index` names no entry.
  std::optional<std::int32_t> remove(std::int32_t index, std::u16string* removed);
  // Exchanges entry `index` with the one above (below); the index the entry moved to, nothing
  // when there is none to exchange with.
  std::optional<std::int32_t> moveUp(std::int32_t index);
  std::optional<std::int32_t> moveDown(std::int32_t index);
  // Reverses the order; false when fewer than two entries leave nothing to do.
  bool reverse();
  // Sorts ordinally by UTF-16 code unit, ascending.
  void sort();
  void clear() { entries_.clear(); }
  // Replaces every entry with `entries`, as they are: a list already built elsewhere.
  void assign(std::vector<std::u16string> entries) { entries_ = std::move(entries); }

  // True when an entry names a folder, not a pattern.
  bool anyFolder() const;
  // Reads the entries into the request (addFolderEntries).
  void addTo(FileSystem& fs, SearchRequest& request) const;

 private:
  std::vector<std::u16string> entries_;
};

// True when `entry` names a folder rather than an include or exclude pattern.
bool isFolderEntry(const std::u16string& entry);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_FOLDER_LIST_H_
