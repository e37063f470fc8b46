/*
 * Passes a run's events on to the sinks in Io and turns a pending interrupt into a cancelled run.
 * Status texts go to the progress line or to the status sink, while warnings take a separate path
 * that quiet does not touch. Interrupts are polled only between runStarting() and runEnded(), and
 * the flags for an interrupt, a lost folder and a lost log stay set once raised.
 */
#include "cli/scan_observer.h"

#include <string>

#include "cli/terminal_quoting.h"
#include "model/status_texts.h"
#include "search/passed_over.h"
#include "util/utf8.h"

namespace twinnow {

// `cancel` is kept by reference, so the caller's token has to outlive the observer.
ScanObserver::ScanObserver(Io io, bool quiet, CancelToken& cancel)
    : io_(std::move(io)), quiet_(quiet), cancel_(cancel) {}

void ScanObserver::runStarting() {
  armed_ = true;
  pollInterrupt();
}

void ScanObserver::runEnded() {
  if (cancel_.cancelled()) statusNow(u"Cancel!");
  armed_ = false;
}

template <typename Spell>
void ScanObserver::showWhenDue(Spell spell) {
  // `spell` runs only past this test, so a text that is not due is never built.
  if (!throttle_.due(io_.clockSeconds())) return;
  print(spell());
  pollInterrupt();
}

void ScanObserver::status(const std::u16string& text) {
  if (onProgressLine()) io_.progress->update(text, io_.clockSeconds(), false);
  showWhenDue([&]() -> const std::u16string& { return text; });
}

void ScanObserver::progress(const Progress& where) {
  // The progress line reads every text; without one, only the shown ones are spelt.
  if (onProgressLine()) {
    if (where.stage == Stage::kComparingFiles) io_.progress->comparing(where.number, where.share);
    status(statusText(where));
  } else {
    showWhenDue([&] { return statusText(where); });
  }
}

void ScanObserver::statusNow(const std::u16string& text) {
  if (onProgressLine()) io_.progress->update(text, io_.clockSeconds(), true);
  print(text);
  pollInterrupt();
}

void ScanObserver::print(const std::u16string& text) {
  if (!quiet_ && io_.progress == nullptr) io_.statusSink(text);
}

void ScanObserver::pollInterrupt() {
  if (!armed_ || !io_.interruptPending()) return;
  // Disarmed before statusNow(), which polls again: left armed, an interrupt that stays pending
  // would recurse here without end.
  armed_ = false;
  interrupted_ = true;
  cancel_.cancel();
  statusNow(u"cancel...");
}

void ScanObserver::message(const std::u16string& text) {
  if (io_.messageSink) io_.messageSink(text);
}

void ScanObserver::folderNotListed(const std::u16string& folder, NotListed why,
                                   const Status& error) {
  folderLost_ = true;
  std::u16string text = u"cannot list the folder " + quotedName(folder);
  // Too long is said in this program's words: Windows often calls such a path "not found".
  if (why == NotListed::kTooLong) {
    text += u": its path is too long";
  } else if (!error.ok() && io_.describe) {
    text += u": " + io_.describe(error);
  }
  message(text);
}

void ScanObserver::logFailed(const std::u16string& path, const Status& error) {
  // An empty reason makes the other overload leave out the ": reason" part.
  logFailed(path, !error.ok() && io_.describe ? io_.describe(error) : std::u16string());
}

void ScanObserver::holdRecovered(const std::u16string& path, const std::u16string& leftAt,
                                 const std::u16string& reason) {
  message(holdRecoveredText(path, leftAt, reason, quotedName));
}

void ScanObserver::logFailed(const std::u16string& path, const std::u16string& reason) {
  logLost_ = true;
  message(u"cannot write to the log file " + quotedName(path) +
          (reason.empty() ? u"" : u": " + reason) + u" - going on without it");
}

void ScanObserver::reportLinksNotFollowed() {
  if (linksNotFollowed_ == 0) return;
  message(u16(std::to_string(linksNotFollowed_)) + (linksNotFollowed_ == 1 ? u" link" : u" links") +
          u" to folders outside the listed folders not followed");
  // Zeroed so that a second call does not report the same links again.
  linksNotFollowed_ = 0;
}

}  // namespace twinnow
