#ifndef TWINNOW_SEARCH_WALKED_TREE_H_
#define TWINNOW_SEARCH_WALKED_TREE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/find_entry.h"
#include "search/file_record.h"

namespace twinnow {

// One folder a run walked.
struct WalkedFolder {
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  enum Flag : std::uint8_t {
    kListed = 1,     // its listing began (a folder never listed is not known)
    kComplete = 2,   // and ended without a failure
    kHoldsLink = 4,  // it holds a link to a folder, whose files are not its own
    kMerged = 8,     // a root met again inside a later root: that root's folder took its place
  };
  std::uint32_t parent = kNone;  // kNone for a root
  std::uint32_t nameStart = 0;   // in WalkedTree::names
  // The files of one byte or more its listing gave that the patterns let through.
  std::uint32_t files = 0;
  std::uint16_t nameLength = 0;
  std::uint8_t flags = 0;
};

// A zero-byte file the patterns let through, in the folder that holds it.
struct WalkedEmptyFile {
  std::uint32_t folder = WalkedFolder::kNone;
  FileRecord record;
};

// The folders a run walked, kept when the request asks for them so that whole folders holding
// the same files can be told after the run. A folder's name is its entry's name; a root's is
// its whole path. Both in long-path form; a folder's path ends in a separator.
struct WalkedTree {
  std::vector<WalkedFolder> folders;
  std::u16string names;
  std::vector<WalkedEmptyFile> emptyFiles;

  std::u16string_view name(std::uint32_t folder) const {
    const WalkedFolder& f = folders[folder];
    return std::u16string_view(names).substr(f.nameStart, f.nameLength);
  }
  // The folder's path, ending in `separator`.
  std::u16string path(std::uint32_t folder, char16_t separator) const;
};

// Builds a WalkedTree from the walk's reports and entries, on the run's thread.
class WalkedTreeBuilder {
 public:
  WalkedTreeBuilder(WalkedTree& tree, char16_t separator) : tree_(tree), separator_(separator) {}

  // Before each root's walk, with the folder the walk begins at (ending in a separator).
  void beginRoot(const std::u16string& prefix);
  void folderBegun(const std::u16string& folder);
  void folderEnded(bool complete);
  // A folder entry of the listing in hand.
  void subfolder(const WalkEntry& entry);
  // A file of the listing in hand that the patterns let through; `path` is its whole path.
  void file(const WalkEntry& entry, const std::u16string& path);

 private:
  std::uint32_t addFolder(std::uint32_t parent, std::u16string_view name);

  WalkedTree& tree_;
  char16_t separator_;
  // Folders met as entries whose listing has not begun, by path.
  std::unordered_map<std::u16string, std::uint32_t> pending_;
  // The roots walked so far that no earlier root holds, with their folder.
  std::vector<std::pair<std::u16string, std::uint32_t>> roots_;
  std::u16string rootPrefix_;
  // The root in hand lies inside an earlier one: all of it is known already.
  bool rootKnown_ = false;
  // The folder being listed; kNone when its entries are not kept.
  std::uint32_t current_ = WalkedFolder::kNone;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_WALKED_TREE_H_
