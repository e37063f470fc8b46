#ifndef TWINNOW_UI_WINDOW_SEARCH_H_
#define TWINNOW_UI_WINDOW_SEARCH_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/file_system.h"
#include "model/result_rows.h"
#include "search/engine.h"
#include "search/hash_cache.h"
#include "search/md5_loader.h"
#include "ui/toolkit.h"
#include "ui/window_hooks.h"
#include "util/str_list.h"
#include "util/text_file.h"

namespace twinnow {

// Fills `target` with the list box's entries in order, after setting the shared growth step to
// the entry count. The target is not shrunk.
void listToStrList(const ListBox& list, StrList& target);

// The search as a window runs it: the request read from the folder list and the check boxes,
// the result lines put into liOutput with their record as item data and in rows() (at most
// lListCap of them), the status texts into the entry field, Cancel setting the run's token, and
// what the run passed over or stopped at told in the entry field at the end. What the run found
// stays in result() for the commands on its lines.
class WindowSearch final : public SearchObserver {
 public:
  // How the last run ended.
  enum class RunEnd { kDone, kCancelled, kListFull };

  WindowSearch(FileSystem& fs, WindowHooks& window, TextFileSlot& slot, Md5Module& md5);

  // The Run command: busy, read the folder list, run the search, idle again.
  void runCommand();

  const SearchResult& result() const { return engine_.result(); }
  SearchResult& result() { return engine_.result(); }
  // The record of each liOutput line, row for row: the commands on the lines ask here.
  const ResultRows& rows() const { return rows_; }
  ResultRows& rows() { return rows_; }
  // What Cancel sets; a wipe uses it too.
  CancelToken& cancel() { return cancel_; }
  RunEnd runEnd() const { return runEnd_; }
  // Whether `text` is one the last run left in the entry field in place of the user's: the
  // cancel, what it passed over or where it stopped. It tells of the run, not of what follows.
  bool isRunReport(const std::u16string& text) const;
  // The end text of a run that a full result list stopped: how many lines the list holds and
  // what became of the lines past it.
  std::u16string fullListText() const;

  // Live log, long-path form; empty when none. A run that cannot write it clears it.
  std::u16string sLogPath;
  // Lines the result list holds at most: the list's own limit, unless a test sets another.
  std::int32_t lListCap = 32767;
  // The request's thread count (0: a count per stage from the cores).
  unsigned threads = 0;
  // Whether runs remember digests in the user's hash cache (where the platform has one).
  bool useCache = true;

  // SearchObserver: lines onto liOutput, texts into the entry field.
  void line(char16_t marker, const std::u16string& path, std::int32_t index) override;
  void setListed(std::size_t set) override;
  void recordMoved(std::int32_t from, std::int32_t to) override;
  void progress(const Progress& where) override { window_.showProgress(where); }
  void poll() override { window_.doEvents(); }
  void pollWhenDue() override { window_.doEventsWhenDue(); }
  // The window's hooks take no system reason.
  void folderNotListed(const std::u16string& folder, NotListed why, const Status&) override {
    window_.folderNotListed(folder, why);
  }
  void linkNotFollowed(const std::u16string& link) override { window_.linkNotFollowed(link); }
  void logFailed(const std::u16string& path, const Status&) override;
  // Kept for the end of the run.
  void holdRecovered(const std::u16string& path, const std::u16string& leftAt,
                     const std::u16string& reason) override;

 private:
  FileSystem& fs_;
  WindowHooks& window_;
  // The live log's slot.
  TextFileSlot& slot_;
  SearchEngine engine_;
  CancelToken cancel_;
  // Set when a line found the list full; the lines past it went to the log only.
  bool listFull_ = false;
  std::int32_t linesPastFullList_ = 0;
  // The record of each "x" line of the size group being compared -> its line, for the lines
  // that made it into the list.
  std::unordered_map<std::int32_t, std::int32_t> unreadableLines_;
  ResultRows rows_;
  // What the walk put back or found still held, one line each, for the window at the end.
  std::vector<std::u16string> recoveredHolds_;
  // The text the last run left in the entry field in place of the user's (empty when it left
  // the user's): like "Cancel!", the next Run does not take it for the user's text.
  std::u16string runReport_;
  RunEnd runEnd_ = RunEnd::kDone;
  // The user's hash cache, opened at the first run that compares files; null where the
  // platform has no cache folder. What it warned of in the run going on.
  std::unique_ptr<HashCache> cache_;
  bool cacheLooked_ = false;
  std::u16string cacheWarning_;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_WINDOW_SEARCH_H_
