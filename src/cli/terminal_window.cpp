#include "cli/terminal_window.h"

#include <string>

#include "cli/terminal_quoting.h"
#include "util/utf8.h"

namespace twinnow {

void StreamingListBox::addItem(const std::u16string& text) {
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

TerminalWindow::TerminalWindow(Io io, bool bQuiet)
    : io_(std::move(io)), bQuiet_(bQuiet), liOutput_(io_.resultSink) {}

void TerminalWindow::showStatus(const std::u16string& text) {
  const double now = io_.clockSeconds();
  if (io_.progress != nullptr && !bQuiet_) io_.progress->update(text, now, false);
  if (!throttle_.due(now)) return;
  show(text);
}

void TerminalWindow::showStatusNow(const std::u16string& text) {
  if (io_.progress != nullptr && !bQuiet_) io_.progress->update(text, io_.clockSeconds(), true);
  show(text);
}

void TerminalWindow::show(const std::u16string& text) {
  txDir_.setText(text);
  if (!bQuiet_ && io_.progress == nullptr) io_.statusSink(text);
  doEvents();
}

void TerminalWindow::btCancel_Click() {
  cancelEnabled_ = false;
  if (state_ != nullptr) state_->bCancel = true;
  showStatusNow(u"cancel...");
}

void TerminalWindow::enableButton(bool b) { cancelEnabled_ = !b; }

void TerminalWindow::doEvents() {
  // Like a click of Cancel: it counts only while Cancel is enabled, that is once per run.
  if (!cancelEnabled_ || !io_.interruptPending()) return;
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

void TerminalWindow::logFailed(const std::u16string& path) {
  logLost_ = true;
  message(u"cannot write to the log file " + quotedName(path) + u" - going on without it");
}

void TerminalWindow::reportLinksNotFollowed() {
  if (linksNotFollowed_ == 0) return;
  message(u16(std::to_string(linksNotFollowed_)) + (linksNotFollowed_ == 1 ? u" link" : u" links") +
          u" to folders outside the listed folders not followed");
  linksNotFollowed_ = 0;
}

}  // namespace twinnow
