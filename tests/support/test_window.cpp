/*
 * Plays the window for a run: the hooks note their calls in public vectors and counters, and
 * Cancel can be pressed at a planned moment. The plan is set before the run. A matching status
 * text or event round then marks the press as due, and processPendingEvents delivers it in the
 * first round that finds the button enabled.
 */
#include "support/test_window.h"

#include <algorithm>

namespace twinnow::testing {

TestWindow::TestWindow() { btCancel.setEnabled(false); }

void TestWindow::enableButton(bool b) {
  enableCalls.push_back(b);
  zero.setEnabled(b);
  fastMd5.setEnabled(b);
  btCancel.setEnabled(!b);
  entry.setEnabled(b);
  dir.setEnabled(b);
  output.setEnabled(b);
}

void TestWindow::showStatus(const std::u16string& text) {
  statusCalls.push_back(text);
  FrontWindow::showStatus(text);
}

void TestWindow::statusShown(const std::u16string& text) {
  statusTexts.push_back(text);
  // Texts are counted only while a plan is set, and the equality lets it fire once: with
  // occurrence 2 the second match brings prefixSeen_ to 2, while a third makes it 3 and has no
  // effect.
  if (cancelOccurrence_ > 0 && text.starts_with(cancelPrefix_) &&
      ++prefixSeen_ == cancelOccurrence_) {
    cancelDue_ = true;
  }
}

void TestWindow::setListExtent(ListBox& list) {
  ++extentCalls;
  FrontWindow::setListExtent(list);
}

void TestWindow::processPendingEvents() {
  ++eventRounds;
  if (cancelRound_ > 0 && eventRounds == cancelRound_) cancelDue_ = true;
  // A press reaches the handler only while the button is enabled, as on the screen.
  if (cancelDue_ && btCancel.enabled()) {
    // Cleared before the handler runs, so an event round entered from inside it would not press
    // again.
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
  folders.assign(entries);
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
