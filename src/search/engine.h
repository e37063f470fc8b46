#ifndef TWINNOW_SEARCH_ENGINE_H_
#define TWINNOW_SEARCH_ENGINE_H_

#include <cstdint>
#include <string>

#include "files/file_system.h"
#include "search/md5_loader.h"
#include "search/observer.h"
#include "search/request.h"
#include "search/result.h"

namespace twinnow {

// The search: walks the request's folders, compares the files that share a size and lists
// every set of identical files, telling an observer as it goes; what it found stays in
// result() until the next run. One run at a time.
class SearchEngine {
 public:
  // `md5` is loaded when a run first needs an MD5.
  SearchEngine(FileSystem& fs, Md5Module& md5) : fs_(fs), md5_(md5) {}
  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

  // One run: fresh tables, backup and restore privileges on, every root walked, the files that
  // share a size compared unless cancelled, privileges off again. Returns at the first cancel
  // point after request.cancel is set; a request cancelled before it starts lists nothing.
  void run(const SearchRequest& request, SearchObserver& observer);

  const SearchResult& result() const { return result_; }
  // The same, for a caller that fills it by hand (tests) between runs.
  SearchResult& result() { return result_; }

 private:
  FileSystem& fs_;
  Md5Module& md5_;
  SearchResult result_;
};

// Enables (attribute 2) or disables (0) a privilege of the process's own token. False when the
// token cannot be opened, the name is unknown or the adjustment fails.
bool setPrivilege(Platform& platform, const std::string& name, std::uint32_t attribute);

}  // namespace twinnow

#endif  // TWINNOW_SEARCH_ENGINE_H_
