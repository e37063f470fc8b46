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
  };
  How how = How::kDone;
  std::string verb;  // "deleted", "would delete", "kept", "skipped"
  std::string why;   // for kKept
};

// The scanner's action on the duplicates of each set as the run lists it, and with
// --act-zero on the zero-byte files at the end: every file through the wipe's hold, verify and
// act (or, in a dry run, a fresh look at both files' status only, changing nothing). One line a
// file goes to `report` as it is done; summary() sums them up.
class ScanActions {
 public:
  using Report = std::function<void(const std::string& line)>;
  // Paths as the user sees them (quoted where they must be).
  using Shown = std::function<std::string(const std::u16string& path)>;

  ScanActions(FileSystem& fs, const ScanOptions& options, const CancelToken& cancel, Report report,
              Shown shown);

  // Acts on the duplicates of set `set` (none when the set's files are all one file); one
  // entry a duplicate, in order.
  std::vector<FileDone> actOnSet(const SearchResult& result, std::size_t set);
  // Acts on every zero-byte file of the result (with --act-zero; none otherwise).
  std::vector<FileDone> actOnEmpty(const SearchResult& result);

  // "deleted 3 files, 12288 bytes freed; kept 1: it changed since the run", or empty when no
  // file was asked for.
  std::string summary() const;
  // True when a file was kept for any reason (a dry run keeps nothing).
  bool anyKept() const { return kept_ > 0; }

 private:
  FileDone act(const FileRecord& doomed, const FileRecord* stays);
  FileDone preview(const FileRecord& doomed, const FileRecord* stays);
  FileDone finish(const FileRecord& doomed, const WipeResult& result);
  std::string reason(const WipeResult& result) const;

  FileSystem& fs_;
  const ScanOptions& options_;
  const CancelToken& cancel_;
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
