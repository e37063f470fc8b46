#ifndef TWINNOW_CLI_SCAN_OBSERVER_H_
#define TWINNOW_CLI_SCAN_OBSERVER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "cli/progress_line.h"
#include "model/status_throttle.h"
#include "search/cancel_token.h"
#include "search/observer.h"

namespace twinnow {

// How a terminal follows a run. Result lines and finished sets go to their sinks; status texts
// to `statusSink` (unless quiet), at most one each 1.5 seconds as a window's status line shows
// them, or, when `progress` is given, every one to that progress line. Whenever a text is shown
// and whenever the run polls, `interruptPending` is asked: the first time it answers true
// during a run, the run is cancelled ("cancel...").
class ScanObserver final : public SearchObserver {
 public:
  struct Io {
    std::function<void(char16_t marker, const std::u16string& path, std::int32_t index)> line;
    std::function<void(std::size_t set)> setListed;
    std::function<void(const std::u16string&)> statusSink;
    // Warnings and errors, shown even when quiet.
    std::function<void(const std::u16string&)> messageSink;
    std::function<bool()> interruptPending;
    std::function<double()> clockSeconds;
    // The system's words for a failure; may be left empty.
    std::function<std::u16string(const Status&)> describe;
    ProgressLine* progress = nullptr;
  };

  ScanObserver(Io io, bool quiet, CancelToken& cancel);

  // A run begins: an interrupt counts from now on, once, until runEnded().
  void runStarting();
  // The run has returned; a cancelled one says "Cancel!".
  void runEnded();

  // True once an interrupt has cancelled a run.
  bool interrupted() const { return interrupted_; }
  // True once the live log could not be written.
  bool logLost() const { return logLost_; }
  // True once a folder could not be listed.
  bool folderLost() const { return folderLost_; }
  // After a run: how many links it did not follow, unless none.
  void reportLinksNotFollowed();
  // The live log could not be written (plain form), with the system's reason when there is one.
  void logFailed(const std::u16string& path, const std::u16string& reason);
  void logFailed(const std::u16string& path, const Status& error) override;

  void line(char16_t marker, const std::u16string& path, std::int32_t index) override {
    io_.line(marker, path, index);
  }
  void setListed(std::size_t set) override { io_.setListed(set); }
  // A status text, through the progress line and the throttle.
  void status(const std::u16string& text);
  void progress(const Progress& where) override;
  // A status text shown at once (the progress line redrawn).
  void statusNow(const std::u16string& text);
  void poll() override { pollInterrupt(); }
  // Each folder is named at once, with the system's reason; links are counted for
  // reportLinksNotFollowed.
  void folderNotListed(const std::u16string& folder, NotListed why, const Status& error) override;
  void linkNotFollowed(const std::u16string&) override { ++linksNotFollowed_; }
  // Each one named at once, quiet or not: files moved where nobody asked.
  void holdRecovered(const std::u16string& path, const std::u16string& leftAt,
                     const std::u16string& reason) override;

 private:
  // The throttled status line: shows the text `spell` gives when one is due.
  template <typename Spell>
  void showWhenDue(Spell spell);
  // Shows a text on the terminal, unless quiet or on the progress line.
  void print(const std::u16string& text);
  void pollInterrupt();
  void message(const std::u16string& text);
  bool onProgressLine() const { return io_.progress != nullptr && !quiet_; }

  Io io_;
  bool quiet_;
  CancelToken& cancel_;
  StatusThrottle throttle_;
  bool armed_ = false;
  bool interrupted_ = false;
  bool logLost_ = false;
  bool folderLost_ = false;
  std::int32_t linksNotFollowed_ = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_CLI_SCAN_OBSERVER_H_
