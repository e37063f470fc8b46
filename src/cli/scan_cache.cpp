/*
 * Finds the path of the hash cache, then either opens the cache for a run or prints its figures.
 * Both jobs take the path from storePath, so the figures describe the store a run with the same
 * options would use. They differ when there is none: a run goes on without a cache, while the
 * figures end with a failure status.
 */
#include "cli/scan_cache.h"

#include <string>

#include "cli/scan.h"
#include "files/path_normalize.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

// The store's path, plain form; empty with `*why` set when there is none.
std::u16string storePath(const ScanOptions& options, FileSystem& fs, std::u16string* why) {
  // A file named by the user wins, and the default folder is not even looked up.
  if (!options.cacheFile.empty()) {
    return fs.rules().plainForm(normalizePath(fs, utf8ToUtf16(options.cacheFile)));
  }
  std::u16string path;
  const Status found = defaultCachePath(fs.platform(), &path);
  if (!found.ok()) {
    // Where the build or the system has none, a run goes without it, silently.
    if (found.code() == kErrorEnvVarNotFound) {
      *why = fs.platform().isPosix() ? u"no hash cache: neither XDG_CACHE_HOME nor HOME is set"
                                     : u"no hash cache: LOCALAPPDATA is not set";
    } else if (found.code() != kErrorNotSupported) {
      *why = u"no hash cache: no cache folder (" + fs.platform().describe(found) + u")";
    } else if (options.cacheStats) {
      *why = u"no hash cache: this build or system keeps none";
    }
    return {};
  }
  return path;
}

}  // namespace

std::unique_ptr<HashCache> openScanCache(const ScanOptions& options, FileSystem& fs,
                                         const HashCache::Warn& warn) {
  if (options.noCache) return nullptr;
  std::u16string why;
  const std::u16string path = storePath(options, fs, &why);
  if (path.empty()) {
    // An empty `why` is the silent case of storePath.
    if (warn && !why.empty()) warn(why);
    return nullptr;
  }
  return std::make_unique<HashCache>(fs.platform(), path, warn);
}

int printCacheStats(const ScanOptions& options, FileSystem& fs, std::FILE* out, std::FILE* err) {
  std::u16string why;
  const std::u16string path = storePath(options, fs, &why);
  // Set once the cache has given its own reason, so that the general message below does not follow
  // it.
  bool warned = false;
  const auto warn = [&](const std::u16string& text) {
    std::fprintf(err, "twinnow-scan: %s\n", utf16ToUtf8(text).c_str());
    warned = true;
  };
  if (path.empty()) {
    warn(why);
    return kExitFailed;
  }
  HashCache cache(fs.platform(), path, warn);
  HashCache::Figures figures;
  if (!cache.figures(&figures)) {
    if (!warned) warn(u"hash cache " + path + u" cannot be read");
    return kExitFailed;
  }
  // Guards the division for an empty store; the rest is rounded down, so 1000 bytes over 3 files
  // print as 333.
  const std::uint64_t perFile = figures.entries == 0 ? 0 : figures.bytes / figures.entries;
  std::fprintf(out, "hash cache: %s\nfiles: %llu\nbytes: %llu (%llu a file)\n",
               utf16ToUtf8(path).c_str(), static_cast<unsigned long long>(figures.entries),
               static_cast<unsigned long long>(figures.bytes),
               static_cast<unsigned long long>(perFile));
  // Output is buffered, so a full disk may show only at the flush; that must not count as done.
  return std::fflush(out) == 0 && !std::ferror(out) ? kExitDone : kExitFailed;
}

}  // namespace twinnow
