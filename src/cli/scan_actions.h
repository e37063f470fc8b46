#ifndef TWINNOW_CLI_SCAN_ACTIONS_H_
#define TWINNOW_CLI_SCAN_ACTIONS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/scan_options.h"
#include "files/file_system.h"
#include "files/wipe.h"
#include "model/folder_sets.h"
#include "model/outcome_texts.h"
#include "model/set_actions.h"
#include "search/cancel_token.h"
#include "search/result.h"

namespace twinnow {

// The scanner's action on the duplicates of the sets a run listed, and with --act-zero on the
// zero-byte files: every file through the wipe's hold, verify and act (or, in a dry run, a
// fresh look at both files' status only, changing nothing). The files are acted on by the
// model's worker pool, as no file belongs to two sets; what was done is told and tallied in the
// sets' order, one line a file to `report`; summary() sums it up.
class ScanActions {
 public:
  using Report = std::function<void(const std::string& line)>;
  // Paths as the user sees them (quoted where they must be).
  using Shown = ShownPath;

  // `interrupts` says how many times the user has asked to stop (Ctrl-C); it is asked on
  // every acting thread. From the first (which sets `cancel`; so does anyone else) no new file
  // is begun: the files in hand are finished and told. From the second a comparison in hand
  // stops at its next chunk too and its file is put back.
  ScanActions(FileSystem& fs, const ScanOptions& options, CancelToken& cancel,
              std::function<int()> interrupts, Report report, Shown shown);

  // Acts on the duplicates of the sets `sets` of `result` with up to `threads` threads (0: one
  // per core); in the sets' order on this thread, as soon as a set and those before it are
  // done, tells each file's line and hands `each` the set's position in `sets` and one entry a
  // duplicate.
  void actOnSets(const SearchResult& result, const std::vector<std::size_t>& sets, unsigned threads,
                 const std::function<void(std::size_t, const std::vector<FileDone>&)>& each);
  // From now on the sets leave out their files inside the duplicate folders of `sets`.
  void leaveOut(const FolderSets& sets) { folders_ = &sets; }
  // Acts on the duplicate folders of folder set `k`: each file as a duplicate of its
  // counterpart in the folder that stays, then (where the files went: delete, trash) each
  // folder it emptied, deepest first; a folder that still holds anything stays and is told.
  // One entry a duplicate folder.
  std::vector<FolderDone> actOnFolderSet(const FolderSets& sets, std::size_t k);
  // Acts on every zero-byte file of the result (with --act-zero; none otherwise).
  std::vector<FileDone> actOnEmpty(const SearchResult& result);

  // "deleted 3 files, 12288 bytes freed; kept 1 file (it changed since the run: 1)", then
  // after an interrupt how many sets (and zero-byte files) were not reached; empty when no file
  // was asked for.
  std::string summary() const;
  // True when a file was kept for any reason (a dry run keeps nothing).
  bool anyKept() const { return tally_.anyKept() || foldersKept_ > 0; }

 private:
  ActOptions actOptions() const;
  // Asked on the acting threads: Ctrl-C stops before the next file, twice within the one in hand.
  ActStops stops();
  // Acts (or in a dry run looks) through the shared model; `stays` null for a zero-byte file.
  FileDone act(const FileRecord& doomed, const FileRecord* stays);
  FileDone outcome(const FileRecord& doomed, const WipeResult& result) const;
  // Removes the folder `path` (long-path form) if it is empty; in a dry run says it would,
  // unless files in it are kept (`filesLeft`).
  FolderDone::Folder removeFolder(const std::u16string& path, bool filesLeft);
  // This thread: tells and counts; `ofSet` when `done` are the duplicates of one set.
  void record(const std::vector<FileDone>& done, bool ofSet);

  // Any thread: no new file is to be begun (an interrupt cancels), or, asked twice, not even
  // a comparison in hand finished.
  bool stopped() const;
  bool stoppedNow() const { return interrupts_ && interrupts_() > 1; }

  FileSystem& fs_;
  const ScanOptions& options_;
  CancelToken& cancel_;
  std::function<int()> interrupts_;
  Report report_;
  Shown shown_;

  ActTally tally_;
  const FolderSets* folders_ = nullptr;
  std::int64_t foldersRemoved_ = 0;
  std::int64_t foldersKept_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_ACTIONS_H_
