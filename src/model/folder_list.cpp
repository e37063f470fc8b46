/*
 * Keeps the ordered list of folders and patterns and changes it by index. New text passes through
 * decideAdd, which asks this list whether an equal entry exists, so no added line is stored twice.
 * The moving and removing methods return the index to select next, and addTo hands the finished
 * list to the search request.
 */
#include "model/folder_list.h"

#include <algorithm>
#include <utility>

#include "model/folder_entries.h"
#include "model/sort_strings.h"

namespace twinnow {

AddDecision FolderList::add(const std::u16string& typed, const PathRules& rules) {
  AddDecision decision = decideAdd(
      typed,
      [this](const std::u16string& entry) {
        return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
      },
      rules);
  if (decision.outcome == AddOutcome::kAppend) entries_.push_back(decision.entry);
  return decision;
}

void FolderList::addLines(FolderListLines& lines, const PathRules& rules) {
  for (std::u16string& line : lines) {
    add(line, rules);
    // Swapping with an empty string gives the buffer back at once; clear() could keep its
    // capacity.
    std::u16string().swap(line);
  }
}

std::optional<std::int32_t> FolderList::remove(std::int32_t index, std::u16string* removed) {
  if (index < 0 || index >= size()) return std::nullopt;
  *removed = std::move(entries_[index]);
  entries_.erase(entries_.begin() + index);
  // With three entries, removing index 2 selects 1; removing the sole entry gives min(0, -1), so
  // -1.
  return std::min(index, size() - 1);
}

std::optional<std::int32_t> FolderList::moveUp(std::int32_t index) {
  if (index <= 0 || index >= size()) return std::nullopt;
  std::swap(entries_[index], entries_[index - 1]);
  return index - 1;
}

std::optional<std::int32_t> FolderList::moveDown(std::int32_t index) {
  // size() is signed, so an empty list gives -1 here and every index is refused.
  if (index < 0 || index >= size() - 1) return std::nullopt;
  std::swap(entries_[index], entries_[index + 1]);
  return index + 1;
}

bool FolderList::reverse() {
  if (entries_.size() < 2) return false;
  std::reverse(entries_.begin(), entries_.end());
  return true;
}

void FolderList::sort() { sortStrings(entries_, false); }

bool FolderList::anyFolder() const {
  return std::any_of(entries_.begin(), entries_.end(), isFolderEntry);
}

void FolderList::addTo(FileSystem& fs, SearchRequest& request) const {
  addFolderEntries(fs, entries_, request);
}

bool isFolderEntry(const std::u16string& entry) {
  return !entry.starts_with(u'+') && !entry.starts_with(u'-');
}

}  // namespace twinnow
