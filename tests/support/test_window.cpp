#include "support/test_window.h"

#include <algorithm>

namespace twinnow::testing {

void TestWindow::enableButton(bool b) {
  enableCalls.push_back(b);
  zero.setEnabled(b);
  fastMd5.setEnabled(b);
  cancelEnabled = !b;
  entry.setEnabled(b);
  dir.setEnabled(b);
  output.setEnabled(b);
}

void TestWindow::show(const std::u16string& text) {
  entry.setText(text);
  statusTexts.push_back(text);
  if (cancelOccurrence_ > 0 && text.starts_with(cancelPrefix_) &&
      ++prefixSeen_ == cancelOccurrence_) {
    cancelDue_ = true;
  }
  processEvents();
}

void TestWindow::showStatus(const std::u16string& text) {
  statusCalls.push_back(text);
  if (clock && !throttle_.due(clock())) return;
  show(text);
}

void TestWindow::showStatusNow(const std::u16string& text) { show(text); }

void TestWindow::btCancel_Click() {
  cancelEnabled = false;
  if (state_ != nullptr) state_->bCancel = true;
  showStatusNow(u"cancel...");
}

void TestWindow::setListExtent(ListBox& list) {
  ++extentCalls;
  std::int32_t widest = 0;
  for (std::int32_t i = 0; i < list.listCount(); ++i) {
    widest = std::max(widest, list.textWidthTwips(list.text(i)));
  }
  list.setHorizontalExtent(widest / 15);
}

void TestWindow::processEvents() {
  ++eventRounds;
  if (cancelRound_ > 0 && eventRounds == cancelRound_) cancelDue_ = true;
  // A press reaches the handler only while the button is enabled, as on the screen.
  if (cancelDue_ && cancelEnabled) {
    cancelDue_ = false;
    btCancel_Click();
  }
  if (onEvents) onEvents();
}

void TestWindow::cancelOnStatus(const std::u16string& prefix, int occurrence) {
  cancelPrefix_ = prefix;
  cancelOccurrence_ = occurrence;
  prefixSeen_ = 0;
}

void TestWindow::cancelOnEventRound(int round) { cancelRound_ = round; }

void TestWindow::setFolders(const std::vector<std::u16string>& entries) {
  dir.clear();
  for (const auto& e : entries) dir.addItem(e);
}

std::vector<std::u16string> TestWindow::lines() const {
  std::vector<std::u16string> result;
  for (const auto& line : output.lines()) result.push_back(line.text);
  return result;
}

bool TestWindow::showed(const std::u16string& prefix) const {
  return std::any_of(statusTexts.begin(), statusTexts.end(),
                     [&](const std::u16string& t) { return t.starts_with(prefix); });
}

}  // namespace twinnow::testing
