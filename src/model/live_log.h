#ifndef TWINNOW_MODEL_LIVE_LOG_H_
#define TWINNOW_MODEL_LIVE_LOG_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "files/path_rules.h"
#include "search/observer.h"
#include "util/text_file.h"

namespace twinnow {

// The live log, as an observer in front of a front end's own: every result line is appended
// to the log file, then handed on; every other event is handed on as it comes. The file is
// opened and closed for each line, so that it is complete after every line and another program
// may read or move it during a run. When it cannot be opened or written, logging stops for the
// rest of the run and the next observer is told (logFailed, plain form), before the line.
class LiveLog final : public SearchObserver {
 public:
  // `path`: long-path form, empty for no log (lines are then only handed on).
  LiveLog(const PathRules& rules, TextFileSlot& slot, std::u16string path, SearchObserver& next)
      : rules_(rules), slot_(slot), path_(std::move(path)), next_(next) {}

  // The log still written; empty once it failed.
  const std::u16string& path() const { return path_; }

  void line(char16_t marker, const std::u16string& path, std::int32_t index) override;
  void setListed(std::size_t set) override { next_.setListed(set); }
  void recordMoved(std::int32_t from, std::int32_t to) override { next_.recordMoved(from, to); }
  void progress(const Progress& where) override { next_.progress(where); }
  void poll() override { next_.poll(); }
  void pollWhenDue() override { next_.pollWhenDue(); }
  void folderNotListed(const std::u16string& folder, NotListed why, const Status& error) override {
    next_.folderNotListed(folder, why, error);
  }
  void linkNotFollowed(const std::u16string& link) override { next_.linkNotFollowed(link); }
  void holdRecovered(const std::u16string& path, const std::u16string& leftAt,
                     const std::u16string& reason) override {
    next_.holdRecovered(path, leftAt, reason);
  }
  void logFailed(const std::u16string& path, const Status& error) override {
    next_.logFailed(path, error);
  }

 private:
  const PathRules& rules_;
  TextFileSlot& slot_;
  std::u16string path_;
  SearchObserver& next_;
};

}  // namespace twinnow

#endif  // TWINNOW_MODEL_LIVE_LOG_H_
