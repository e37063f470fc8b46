#ifndef TWINNOW_CLI_SCAN_CACHE_H_
#define TWINNOW_CLI_SCAN_CACHE_H_

#include <cstdio>
#include <memory>

#include "cli/scan_options.h"
#include "files/file_system.h"
#include "search/hash_cache.h"

namespace twinnow {

// The hash cache a run uses: none with --no-cache, else --cache's file or the default store.
// Where there is none to use (no cache folder, a build without one) `warn` says why, once.
std::unique_ptr<HashCache> openScanCache(const ScanOptions& options, FileSystem& fs,
                                         const HashCache::Warn& warn);

// --cache-stats: where the store is, how many files it knows and how large it is, on `out`;
// the exit status.
int printCacheStats(const ScanOptions& options, FileSystem& fs, std::FILE* out, std::FILE* err);

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_CACHE_H_
