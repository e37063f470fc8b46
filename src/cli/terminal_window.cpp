/*
 * Carries a window's output to the terminal: list rows stream to a sink instead of being kept, and
 * status texts go to the progress line or the status sink. The list holds back one row at a time,
 * until its data arrives or a later call flushes it. An interrupt becomes a click on the Cancel
 * button and counts only while that button is enabled.
 */
#include "cli/terminal_window.h"

#include <string>

#include "cli/terminal_quoting.h"
#include "util/utf8.h"

namespace twinnow {

void StreamingListBox::addItem(const std::u16string& text) {
  // A row still waiting for its data goes out first, with -1: on a cleared list, adding "a" and
  // "b" and then setting item 1 to 7 sends "a" with -1 and "b" with 7.
  flush();
  last_ = text;
  pending_ = true;
  newIndex_ = count_;
  ++count_;
}

void StreamingListBox::setItemData(std::int32_t index, std::int32_t data) {
  if (!pending_ || index != count_ - 1) return;
  pending_ = false;
  sink_(last_, data);
}

void StreamingListBox::flush() {
  if (!pending_) return;
  pending_ = false;
  sink_(last_, -1);
}

void StreamingListBox::removeItem(std::int32_t index) {
  flush();
  if (index < 0 || index >= count_) return;
  // Rows already sent stay sent; only the bookkeeping shrinks. With 3 rows and newIndex_ at 2, a
  // removal leaves 2 rows and newIndex_ at 1.
  --count_;
  if (newIndex_ >= count_) newIndex_ = count_ - 1;
  if (selected_ >= count_) selected_ = -1;
}

void StreamingListBox::clear() {
  flush();
  last_.clear();
  count_ = 0;
  newIndex_ = -1;
  selected_ = -1;
}

// liOutput_ takes its sink from io_ because io has been moved from by then, so io_ must be
// declared before it.
TerminalWindow::TerminalWindow(Io io, bool quiet)
    : io_(std::move(io)), quiet_(quiet), liOutput_(io_.resultSink) {
  btCancel_.setEnabled(false);
}

void TerminalWindow::showStatus(const std::u16string& text) {
  if (io_.progress != nullptr && !quiet_) io_.progress->update(text, io_.clockSeconds(), false);
  FrontWindow::showStatus(text);
}

void TerminalWindow::showCountedStatus(const CountedStatus& status) {
  // The progress line reads every text; without one, only the shown ones are spelt.
  if (io_.progress != nullptr && !quiet_) {
    showStatus(status.text());
  } else {
    FrontWindow::showCountedStatus(status);
  }
}

void TerminalWindow::showStatusNow(const std::u16string& text) {
  if (io_.progress != nullptr && !quiet_) io_.progress->update(text, io_.clockSeconds(), true);
  FrontWindow::showStatusNow(text);
}

void TerminalWindow::statusShown(const std::u16string& text) {
  if (!quiet_ && io_.progress == nullptr) io_.statusSink(text);
}

// The Cancel button gets the inverse of b, so passing false is what lets an interrupt through.
void TerminalWindow::enableButton(bool b) { btCancel_.setEnabled(!b); }

void TerminalWindow::processPendingEvents() {
  if (!btCancel_.enabled() || !io_.interruptPending()) return;
  interrupted_ = true;
  btCancel_Click();
}

void TerminalWindow::message(const std::u16string& text) {
  if (io_.messageSink) io_.messageSink(text);
}

void TerminalWindow::folderNotListed(const std::u16string& folder, NotListed why) {
  message(u"cannot list the folder " + quotedName(folder) +
          (why == NotListed::kTooLong ? u": its path is too long" : u""));
}

void TerminalWindow::logFailed(const std::u16string& path, const std::u16string& reason) {
  logLost_ = true;
  message(u"cannot write to the log file " + quotedName(path) +
          (reason.empty() ? u"" : u": " + reason) + u" - going on without it");
}

void TerminalWindow::reportLinksNotFollowed() {
  if (linksNotFollowed_ == 0) return;
  message(u16(std::to_string(linksNotFollowed_)) + (linksNotFollowed_ == 1 ? u" link" : u" links") +
          u" to folders outside the listed folders not followed");
  linksNotFollowed_ = 0;
}

}  // namespace twinnow
