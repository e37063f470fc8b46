/*
 * Throttles the status texts and processes pending events through processEvents alone, whose noted
 * time is what both interval checks count from.
 */
#include "ui/front_window.h"

namespace twinnow {

template <typename Spell>
void FrontWindow::showWhenDue(Spell spell) {
  const double now = clockSeconds();
  if (throttle_.due(now)) {
    // For showProgress this is a temporary that the const reference keeps alive to the end of the
    // block; showStatus's text is bound without a copy.
    const std::u16string& text = spell();
    txDir().setText(text);
    statusShown(text);
    processEvents(now);
  } else if (eventInterval_ && now - lastEvents_ >= *eventInterval_) {
    processEvents(now);
  }
}

void FrontWindow::showStatus(const std::u16string& text) {
  showWhenDue([&]() -> const std::u16string& { return text; });
}

void FrontWindow::showProgress(const Progress& where) {
  showWhenDue([&] { return statusText(where); });
}

void FrontWindow::showStatusNow(const std::u16string& text) {
  txDir().setText(text);
  statusShown(text);
  processEvents(clockSeconds());
}

void FrontWindow::doEvents() { processEvents(clockSeconds()); }

void FrontWindow::doEventsWhenDue() {
  if (!eventInterval_) return;
  const double now = clockSeconds();
  if (now - lastEvents_ >= *eventInterval_) processEvents(now);
}

void FrontWindow::processEvents(double now) {
  // Noted before the events run, so that a handler calling back in measures its interval from this
  // round.
  lastEvents_ = now;
  processPendingEvents();
}

void FrontWindow::btCancel_Click() {
  cancelButton().setEnabled(false);
  if (cancel_ != nullptr) cancel_->cancel();
  showStatusNow(u"cancel...");
}

void FrontWindow::setListExtent(ListBox& list) {
  const std::int32_t widest = list.widestTextTwips();
  std::int32_t perPixel = twipsPerPixel();
  // Keeps a zero out of the division below; 3000 twips at 15 per pixel give 200, plus 10.
  if (perPixel <= 0) perPixel = 15;
  list.setHorizontalExtent(widest / perPixel + 10);
}

}  // namespace twinnow
