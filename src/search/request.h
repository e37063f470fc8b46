#ifndef TWINNOW_SEARCH_REQUEST_H_
#define TWINNOW_SEARCH_REQUEST_H_

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "search/cancel_token.h"

namespace twinnow {

class HashCache;

// What a run is asked to do.
struct SearchRequest {
  // The folders to walk, plain form, in priority order: with two or more, the copy to keep of
  // a set is its member below the earliest of them. Empty entries are passed over.
  std::vector<std::u16string> roots;
  // Wildcard patterns over the lower-case plain path: a file is listed when it matches an
  // include pattern (none given: every file) and no exclude pattern.
  std::vector<std::u16string> include;
  std::vector<std::u16string> exclude;
  // Only files of `minSize` to `maxSize` bytes (zero-byte files too) are listed; the others are
  // passed over as the walk reports them, never opened.
  std::uint64_t minSize = 0;
  std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max();
  // No folder on another file system (another volume) than its root's is walked.
  bool oneFileSystem = false;
  // How many levels of folders below each root are walked: 0 the root's own files only.
  std::uint32_t maxDepth = std::numeric_limits<std::uint32_t>::max();
  // Compare only the head and tail of each file, not all of it.
  bool fast = false;
  // List zero-byte files ("0" lines); without it they are passed over.
  bool reportEmpty = true;
  // The threads that list folders and read and compare content; 0: a count per stage (listing,
  // small files, large files) from the cores, reads that reach a disk that reports itself
  // rotational taking turns.
  unsigned threads = 0;
  // Whether a batch of a few small reads may run on the run's own thread rather than be handed
  // to workers, which costs more than the reads. A read that stalls then holds that thread, so
  // only a front end whose thread need not answer meanwhile (the scanner) allows it; a window
  // must stay able to take a Cancel press.
  bool smallBatchesOnRunThread = false;
  // Keep the folders the walk listed and its zero-byte files (SearchResult::tree), for telling
  // folders that hold the same files.
  bool keepFolders = false;
  // Where digests are remembered between runs; null for none. Used on the run's thread only.
  HashCache* cache = nullptr;
  // Polled at every cancel point; required.
  CancelToken* cancel = nullptr;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_REQUEST_H_
