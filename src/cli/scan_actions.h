#ifndef TWINNOW_CLI_SCAN_ACTIONS_H_
#define TWINNOW_CLI_SCAN_ACTIONS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/scan_options.h"
#include "files/file_system.h"
#include "files/wipe.h"
#include "search/cancel_token.h"
#include "search/result.h"

namespace twinnow {

// What became of one file an action was asked for.
struct FileDone {
  enum class How {
    kDone,           // acted on (or, in a dry run, would be)
    kKept,           // left as it was, for `why`
    kLinkedAlready,  // a hard link of the kept copy already: nothing to free, left alone
    kStopped,        // not tried: the scan was interrupted
  };
  How how = How::kDone;
  std::string verb;         // "deleted", "would delete", "kept", "skipped"
  std::string why;          // for kKept
  std::uint64_t bytes = 0;  // for kDone: the file's size
  std::string line;         // what the user is told, empty for none
};

// The scanner's action on the duplicates of the sets a run listed, and with --act-zero on the
// zero-byte files: every file through the wipe's hold, verify and act (or, in a dry run, a
// fresh look at both files' status only, changing nothing). Sets are acted on by several
// threads at once, as no file belongs to two sets; what was done is told and tallied in the
// sets' order, one line a file to `report`; summary() sums it up.
class ScanActions {
 public:
  using Report = std::function<void(const std::string& line)>;
  // Paths as the user sees them (quoted where they must be).
  using Shown = std::function<std::string(const std::u16string& path)>;

  // The actions stop at the next file or chunk of a comparison once `cancel` is set, which
  // they do themselves when `interrupted` (asked on the constructing thread only) says so.
  ScanActions(FileSystem& fs, const ScanOptions& options, CancelToken& cancel,
              std::function<bool()> interrupted, Report report, Shown shown);

  // Acts on the duplicates of the sets `sets` of `result` with up to `threads` threads (0: one
  // per core), then, in the sets' order on this thread, tells each file's line and hands
  // `each` the set's position in `sets` and one entry a duplicate.
  void actOnSets(const SearchResult& result, const std::vector<std::size_t>& sets, unsigned threads,
                 const std::function<void(std::size_t, const std::vector<FileDone>&)>& each);
  // Acts on every zero-byte file of the result (with --act-zero; none otherwise).
  std::vector<FileDone> actOnEmpty(const SearchResult& result);

  // "deleted 3 files, 12288 bytes freed; kept 1 file (it changed since the run: 1)", or empty
  // when no file was asked for.
  std::string summary() const;
  // True when a file was kept for any reason (a dry run keeps nothing).
  bool anyKept() const { return kept_ > 0; }

 private:
  // Any thread.
  std::vector<FileDone> decideSet(const SearchResult& result, std::size_t set) const;
  FileDone act(const FileRecord& doomed, const FileRecord* stays) const;
  FileDone preview(const FileRecord& doomed, const FileRecord* stays) const;
  FileDone outcome(const FileRecord& doomed, const WipeResult& result) const;
  std::string reason(const WipeResult& result) const;
  // This thread: tells and counts.
  void record(const std::vector<FileDone>& done);

  FileSystem& fs_;
  const ScanOptions& options_;
  bool stopped() const { return cancel_.cancelled(); }
  // On the constructing thread: an interrupt cancels.
  void pollInterrupt();

  CancelToken& cancel_;
  std::function<bool()> interrupted_;
  Report report_;
  Shown shown_;

  std::int64_t done_ = 0;
  std::uint64_t bytes_ = 0;
  std::int64_t kept_ = 0;
  std::int64_t linkedAlready_ = 0;
  std::map<std::string, std::int64_t> keptWhy_;
};

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_ACTIONS_H_
