#ifndef TWINNOW_MODEL_FOLDER_SETS_H_
#define TWINNOW_MODEL_FOLDER_SETS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/path_rules.h"
#include "model/outcome_texts.h"
#include "model/set_actions.h"
#include "search/result.h"

namespace twinnow {

// When two folders hold the same files: the same relative paths with the same contents, empty
// files and empty folders included (kLayout); or the same contents as many times each,
// whatever the names, empty files and folders left out (kContent).
enum class FolderMatch { kLayout, kContent };

// What became of a duplicate folder of a folder set: each of its files (`files[i]` by
// `filesDone[i]`), then each folder it was to empty, deepest first, with what was done.
struct FolderDone {
  std::vector<const FileRecord*> files;
  std::vector<FileDone> filesDone;
  struct Folder {
    std::u16string path;  // plain form
    std::string verb;     // "removed", "would remove", "kept"
    std::string why;      // for "kept"
  };
  std::vector<Folder> folders;
};

// The sets of folders whose whole trees hold the same files, found from a result that kept its
// walked tree (SearchRequest::keepFolders). Only the topmost folders are sets: a folder inside
// a duplicate folder is never one, nor a folder with its own subfolder. A folder holding a file
// that could not be compared, a folder that could not be listed in full or a link to a folder
// is in none; nor is a folder without a file of one byte or more. The folder that stays is the
// first by folder-list priority, as for files.
class FolderSets {
 public:
  struct Member {
    std::uint32_t folder = WalkedFolder::kNone;  // in the result's tree
    std::uint32_t files = 0;                     // the files that match (every file it holds)
    std::uint64_t bytes = 0;
  };
  // One file of a folder, with its path below that folder.
  struct FolderFile {
    const FileRecord* record = nullptr;
    std::int32_t index = -1;  // in the result's files; -1 for a zero-byte file
    bool empty = false;
    std::u16string relative;
  };

  FolderSets() = default;
  // `roots` are the request's, in priority order.
  FolderSets(const SearchResult& result, const std::vector<std::u16string>& roots,
             const PathRules& rules, FolderMatch match);

  std::size_t count() const { return sets_.size(); }
  // The members of set `k`, the folder that stays first, the duplicates in priority order.
  const std::vector<Member>& set(std::size_t k) const { return sets_[k]; }
  // A member's folder, long-path form, ending in a separator.
  std::u16string path(std::uint32_t folder) const;

  // Whether file record `record` lies inside a duplicate folder of a set.
  bool insideDuplicate(std::int32_t record) const;
  // The members of the result's file set `k` that are not inside a duplicate folder, the copy
  // to keep first; a set left with one file is no set any more.
  std::vector<std::int32_t> fileSet(std::size_t k) const;

  // The files under `folder` (its subfolders' too) that the sets were found from.
  std::vector<FolderFile> filesOf(std::uint32_t folder) const;
  // The folders under `folder` and itself, deepest first: the order they can be removed in.
  std::vector<std::uint32_t> foldersOf(std::uint32_t folder) const;
  // What acting on duplicate `member` (1 or more) of set `k` does to its files: each with its
  // counterpart in the folder that stays (same relative path; with kContent a file of the same
  // content), zero-byte files (kLayout only) with none.
  std::vector<FileJob> jobsFor(std::size_t k, std::size_t member) const;

 private:
  void index();

  const SearchResult* result_ = nullptr;
  char16_t separator_ = u'/';
  FolderMatch match_ = FolderMatch::kLayout;
  std::vector<std::vector<Member>> sets_;
  // By record of the result's files: the folder that holds it.
  std::vector<std::uint32_t> recordFolder_;
  // By folder: inside a duplicate folder (or one itself).
  std::vector<bool> underDuplicate_;
  // By record: its file set, -1 for none.
  std::vector<std::int32_t> setOf_;
  // The files and subfolders of each folder, as offsets into the lists.
  std::vector<std::uint32_t> fileStart_, files_, childStart_, children_;
  std::vector<std::uint32_t> emptyStart_, empties_;
};

}  // namespace twinnow

#endif  // TWINNOW_MODEL_FOLDER_SETS_H_
