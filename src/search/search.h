#ifndef TWINNOW_SEARCH_SEARCH_H_
#define TWINNOW_SEARCH_SEARCH_H_

#include <cstdint>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "search/md5_loader.h"
#include "search/observer.h"
#include "search/recorded_paths.h"
#include "search/request.h"
#include "search/result.h"
#include "search/walked_tree.h"

namespace twinnow {

// What the steps of one run work with: the platform layer, the MD5 module, the request, its
// observer and the result being filled. Inside the engine only.
struct SearchContext {
  SearchContext(FileSystem& fileSystem, Md5Module& module, const SearchRequest& asked,
                SearchObserver& watcher, RunTables& filled)
      : fs(fileSystem),
        md5(module),
        request(asked),
        observer(watcher),
        result(filled),
        cancel(*asked.cancel),
        recorded(filled.files) {}

  FileSystem& fs;
  Md5Module& md5;
  const SearchRequest& request;
  SearchObserver& observer;
  RunTables& result;
  CancelToken& cancel;
  // The paths collected so far by the walk, for the test that each file is recorded once.
  RecordedPaths recorded;
  // Records the tables grow by when full.
  std::int32_t growStep = 512;
  // The platform's allocation granularity: the fast comparison's chunks are cut to it.
  std::uint32_t granularity = 65536;
  // What the grouping works with: the request's thread count, or what 0 came to for this run's
  // roots (0 still meaning one per core).
  unsigned runThreads = 0;
  // The most threads that read small files whole (0: runThreads), and the threads that list
  // folders (0: one per core): the request's count, or what 0 came to for each stage.
  unsigned smallFileThreads = 0;
  unsigned listingThreads = 0;
  // Whether the content reads that must reach the disk take turns, one at a time: set when a
  // root lies on a disk that reports itself rotational and no count was asked for. Reads the
  // page cache serves still go to every worker.
  bool gateDiskReads = false;
  // Where the walk's folders are kept, when the request asks for them.
  WalkedTreeBuilder* tree = nullptr;
  // The handles of the walk's folders that the comparison opens their files by name in, where
  // the platform keeps them; closed with the run.
  std::unique_ptr<ListedFolders> folders;
};

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_SEARCH_H_
