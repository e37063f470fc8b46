#ifndef TWINNOW_MODEL_SET_ACTIONS_H_
#define TWINNOW_MODEL_SET_ACTIONS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "files/file_system.h"
#include "files/wipe.h"
#include "search/cancel_token.h"
#include "search/result.h"

namespace twinnow {

// Which copy of each set stays, as the sets of one result are acted on: the first member not
// wiped yet. Front ends name files by their record index in the result's `files` and get the
// set back; none reads it off what it shows.
class KeptCopies {
 public:
  // Empty, for no result yet.
  KeptCopies() = default;
  explicit KeptCopies(const SearchResult& result);

  // The set file record `record` belongs to, -1 for none.
  std::int32_t setOf(std::int32_t record) const;
  // The record of set `set` that stays, -1 when all are wiped.
  std::int32_t keptOf(std::int32_t set) const;
  // Whether `record` is a duplicate of its set: in one, and not its kept copy.
  bool isDuplicate(std::int32_t record) const;
  // The record whose copy stays when `record` is wiped on its own: its set's kept copy, or for
  // the kept copy itself the next member still there (which then becomes the kept copy); -1
  // when it is the last of its set, or of none.
  std::int32_t staysFor(std::int32_t record) const;
  // `record` is gone: a kept copy's place goes to the next member still there.
  void wiped(std::int32_t record);

 private:
  const SearchResult* result_ = nullptr;
  std::vector<std::int32_t> setOf_;  // by record, -1 for none
  std::vector<std::uint8_t> gone_;   // by record
  std::vector<std::size_t> kept_;    // by set: the position of its kept member
};

// The act done on each file.
enum class SetAct { kDelete, kTrash, kHardlink, kReflink, kSymlink };

// One file to act on: a duplicate with the copy that stays, or (stays null) a zero-byte file,
// or with `last` a file with no copy left, acted on as the user confirmed it.
struct FileJob {
  const FileRecord* doomed = nullptr;
  const FileRecord* stays = nullptr;
  bool last = false;
};

struct ActOptions {
  SetAct act = SetAct::kDelete;
  bool dryRun = false;         // a fresh look at the files' status only, changing nothing
  bool absoluteLinks = false;  // kSymlink: by the kept copy's path, not relative to the folder
  unsigned threads = 0;        // 0: one per core
};

// How acting is stopped; each is asked on the acting threads.
struct ActStops {
  // True once no new file is to be begun; empty for never.
  std::function<bool()> stopped;
  // Between chunks of a comparison: false stops the one in hand, whose file is put back.
  std::function<bool()> goOn;
};

// What became of one job: `begun` false when a stop came before it (its result kStopped).
struct ActedFile {
  WipeResult result{WipeOutcome::kStopped};
  bool begun = false;
};

// What the caller hears while files are acted on, on its own thread.
struct ActWatch {
  // How many files have ended: soon after each end, at least every 50 ms while none does (so
  // that a window can process its events meanwhile), and once when all have.
  std::function<void(std::size_t)> progress;
  // The jobs in runs, run r ending before runEnds[r] (ascending, the last one the job count):
  // runDone(r, its files) is called in the runs' order, as soon as a run and every run before
  // it have ended, while the later ones go on. An empty run is told when it is reached.
  std::vector<std::size_t> runEnds;
  std::function<void(std::size_t, std::span<const ActedFile>)> runDone;
};

// Acts on `jobs` through the wipe's checks on a worker pool of up to `options.threads`
// threads, as no file is in two jobs, and returns when all have ended; this thread only
// waits, telling `watch` how far the acting has got.
std::vector<ActedFile> actOnFiles(FileSystem& fs, const std::vector<FileJob>& jobs,
                                  const ActOptions& options, const ActStops& stops,
                                  const ActWatch& watch = {});

// One file's act, on any thread.
WipeResult actOnFile(FileSystem& fs, const FileJob& job, const ActOptions& options,
                     const std::function<bool()>& betweenChunks);

}  // namespace twinnow

#endif  // TWINNOW_MODEL_SET_ACTIONS_H_
