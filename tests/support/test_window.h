#ifndef TWINNOW_TESTS_SUPPORT_TEST_WINDOW_H_
#define TWINNOW_TESTS_SUPPORT_TEST_WINDOW_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/memory_controls.h"
#include "ui/front_window.h"

namespace twinnow::testing {

// The window hooks over in-memory controls. Records every status text shown and every
// enableButton call, and can press Cancel while events are processed, at a chosen status text
// or event round, to reach each point where a run looks at the cancel flag.
class TestWindow : public FrontWindow {
 public:
  TestWindow();

  // Busy or idle: the entry field and both lists follow `b`, Cancel the opposite.
  void enableButton(bool b) override;
  // Records the call. Without a clock every call is 2 seconds after the one before, so every
  // call acts; with `clock` set, the 1.5-second throttle applies.
  void showStatus(const std::u16string& text) override;
  // Spelt and recorded like any other call.
  void showProgress(const Progress& where) override { showStatus(statusText(where)); }
  // Counts the calls.
  void setListExtent(ListBox& list) override;
  // Recorded, in order.
  void folderNotListed(const std::u16string& folder, NotListed why) override {
    notListed.emplace_back(folder, why);
  }
  void linkNotFollowed(const std::u16string& link) override { linksNotFollowed.push_back(link); }
  void logFailed(const std::u16string& path) override { logFailures.push_back(path); }
  void holdsRecovered(const std::vector<std::u16string>& lines) override {
    recoveredHolds.push_back(lines);
  }

  const FolderList& folderList() const override { return folders; }
  ListBox& liDir() override { return dir; }
  ListBox& liOutput() override { return output; }
  TextBox& txDir() override { return entry; }
  CheckBox& ckZero() override { return zero; }
  CheckBox& ckFastMd5() override { return fastMd5; }

  // Presses Cancel in the event round after the `occurrence`-th shown status text that begins
  // with `prefix` (the empty prefix counts every text).
  void cancelOnStatus(const std::u16string& prefix, int occurrence = 1);
  // Presses Cancel in the `round`-th event round (counting from 1).
  void cancelOnEventRound(int round);

  // Fills the folder list and its view, as they are.
  void setFolders(const std::vector<std::u16string>& entries);
  // The result lines, in list order.
  std::vector<std::u16string> lines() const;
  // True when a shown status text begins with `prefix`.
  bool showed(const std::u16string& prefix) const;

  FolderList folders;
  MemoryListBox dir;
  MemoryListBox output;
  MemoryTextBox entry;
  MemoryCheckBox zero;
  MemoryCheckBox fastMd5;
  MemoryButton btCancel;

  // Every text that reached the entry field through the status calls, in order.
  std::vector<std::u16string> statusTexts;
  // Every showStatus call, whether the throttle let it act or not.
  std::vector<std::u16string> statusCalls;
  std::vector<bool> enableCalls;
  std::vector<std::pair<std::u16string, NotListed>> notListed;
  std::vector<std::u16string> linksNotFollowed;
  std::vector<std::u16string> logFailures;
  // Each call's lines.
  std::vector<std::vector<std::u16string>> recoveredHolds;
  int eventRounds = 0;
  int extentCalls = 0;
  // Steady clock in seconds for the throttle; unset, the throttle is off.
  std::function<double()> clock;
  // Runs in every event round, after a due Cancel press.
  std::function<void()> onEvents;

 protected:
  double clockSeconds() override { return clock ? clock() : (now_ += 2.0); }
  // Presses a due Cancel, then runs onEvents.
  void processPendingEvents() override;
  Control& cancelButton() override { return btCancel; }
  // Records the text and counts it for cancelOnStatus.
  void statusShown(const std::u16string& text) override;

 private:
  double now_ = 0.0;
  std::u16string cancelPrefix_;
  int cancelOccurrence_ = 0;
  int cancelRound_ = 0;
  int prefixSeen_ = 0;
  bool cancelDue_ = false;
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_SUPPORT_TEST_WINDOW_H_
