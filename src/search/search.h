#ifndef TWINNOW_SEARCH_SEARCH_H_
#define TWINNOW_SEARCH_SEARCH_H_

#include <memory>

#include "files/file_system.h"
#include "search/md5_loader.h"
#include "search/recorded_paths.h"
#include "search/search_state.h"
#include "search/window_hooks.h"
#include "util/text_file.h"

namespace twinnow {

// Everything a run works with: the platform layer, the window, the text-file slot, the MD5
// module and the process-wide search values.
struct SearchContext {
  SearchContext(FileSystem& fileSystem, WindowHooks& hooks, TextFileSlot& slot, Md5Module& module)
      : fs(fileSystem), window(hooks), textFile(slot), md5(module), recorded(state.aFiles) {}

  FileSystem& fs;
  WindowHooks& window;
  TextFileSlot& textFile;
  Md5Module& md5;
  SearchState state;
  // The paths collected so far by the walk, for the test that each file is recorded once.
  RecordedPaths recorded;
  // The threads that list folders and read and compare content; 0: one per core, or one when
  // a root lies on a disk that reports itself rotational, where parallel reads only add seeks.
  unsigned threads = 0;
  // What a run's grouping works with: `threads`, or what 0 came to for that run's roots (0
  // still meaning one per core).
  unsigned runThreads = 0;
  // Whether the run's content reads that must reach the disk take turns, one at a time: set
  // when a root lies on a disk that reports itself rotational and no count was asked for.
  // Reads the page cache serves still go to every worker.
  bool gateDiskReads = false;
  // Whether a batch of a few small reads may run on the run's own thread rather than be handed
  // to workers, which costs more than the reads. A read that stalls then holds that thread, so
  // only a front end whose thread need not answer meanwhile (the scanner) allows it; a window
  // must stay able to take a Cancel press.
  bool smallBatchesOnRunThread = false;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_SEARCH_H_
