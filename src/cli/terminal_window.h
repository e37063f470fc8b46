#ifndef TWINNOW_CLI_TERMINAL_WINDOW_H_
#define TWINNOW_CLI_TERMINAL_WINDOW_H_

#include <cstdint>
#include <functional>
#include <string>

#include "cli/progress_line.h"
#include "frontend/front_window.h"
#include "util/memory_controls.h"

namespace twinnow {

// The result list of a terminal: every line is handed on with its item data (the index of its
// record) and only the count is kept, so a run over a huge tree needs no memory for its lines.
// A line goes on once its data is set, which the search does right after adding it; a line
// still waiting goes on with -1 when the next one comes or at flush(). Texts and item data are
// not kept; the search only writes them.
class StreamingListBox : public ListBox {
 public:
  using LineSink = std::function<void(const std::u16string& line, std::int32_t data)>;
  explicit StreamingListBox(LineSink sink) : sink_(std::move(sink)) {}

  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  std::int32_t listCount() const override { return count_; }
  // The text of the last line added; other lines are gone.
  std::u16string text(std::int32_t index) const override {
    return index == count_ - 1 ? last_ : std::u16string();
  }
  void setText(std::int32_t index, const std::u16string& text) override {
    if (index == count_ - 1) last_ = text;
  }
  void addItem(const std::u16string& text) override;
  void removeItem(std::int32_t index) override;
  void clear() override;
  std::int32_t newIndex() const override { return newIndex_; }
  std::int32_t listIndex() const override { return selected_; }
  void setListIndex(std::int32_t index) override { selected_ = index; }
  std::int32_t itemData(std::int32_t) const override { return 0; }
  void setItemData(std::int32_t index, std::int32_t data) override;
  // Hands on the line still waiting for its data, if any.
  void flush();
  std::int32_t textWidthTwips(const std::u16string&) const override { return 0; }
  void setHorizontalExtent(std::int32_t) override {}

 private:
  LineSink sink_;
  std::u16string last_;
  bool pending_ = false;
  std::int32_t count_ = 0;
  std::int32_t newIndex_ = -1;
  std::int32_t selected_ = -1;
  bool enabled_ = true;
};

// The window hooks for a terminal. Status texts go to `statusSink` (unless quiet), throttled
// as the desktop's status line, or, when `progress` is given, every one to that progress line;
// processing pending events means looking at `interruptPending`, which plays the Cancel
// button: the first time it answers true the run is cancelled.
class TerminalWindow : public FrontWindow {
 public:
  struct Io {
    StreamingListBox::LineSink resultSink;
    std::function<void(const std::u16string&)> statusSink;
    // Warnings and errors, shown even when quiet.
    std::function<void(const std::u16string&)> messageSink;
    std::function<bool()> interruptPending;
    std::function<double()> clockSeconds;
    ProgressLine* progress = nullptr;
  };

  TerminalWindow(Io io, bool quiet);

  // True once an interrupt has cancelled a run.
  bool interrupted() const { return interrupted_; }
  // True once the live log could not be written.
  bool logLost() const { return logLost_; }
  // After a run: how many links it did not follow, unless none.
  void reportLinksNotFollowed();

  // Busy (false) enables Cancel, idle disables it.
  void enableButton(bool b) override;
  // Every text reaches the progress line, if there is one; the rest is FrontWindow's.
  void showStatus(const std::u16string& text) override;
  void showCountedStatus(const CountedStatus& status) override;
  void showStatusNow(const std::u16string& text) override;
  // Each folder is named at once; links are counted for reportLinksNotFollowed.
  void folderNotListed(const std::u16string& folder, NotListed why) override;
  void linkNotFollowed(const std::u16string&) override { ++linksNotFollowed_; }
  void logFailed(const std::u16string& path) override { logFailed(path, {}); }
  // The same with the system's reason, when there is one.
  void logFailed(const std::u16string& path, const std::u16string& reason);

  ListBox& liDir() override { return liDir_; }
  ListBox& liOutput() override { return liOutput_; }
  // Hands on the last result line, should it still wait for its data.
  void flushResults() { liOutput_.flush(); }
  TextBox& txDir() override { return txDir_; }
  CheckBox& ckZero() override { return ckZero_; }
  CheckBox& ckFastMd5() override { return ckFastMd5_; }

 protected:
  double clockSeconds() override { return io_.clockSeconds(); }
  // Like a click of Cancel: an interrupt counts only while Cancel is enabled, once per run.
  void processPendingEvents() override;
  Control& cancelButton() override { return btCancel_; }
  // On the terminal, unless quiet or on the progress line.
  void statusShown(const std::u16string& text) override;

 private:
  void message(const std::u16string& text);

  Io io_;
  bool quiet_;
  bool interrupted_ = false;
  bool logLost_ = false;
  std::int32_t linksNotFollowed_ = 0;

  MemoryListBox liDir_;
  StreamingListBox liOutput_;
  MemoryTextBox txDir_;
  MemoryCheckBox ckZero_{1};  // the desktop's defaults: zero-byte files reported
  MemoryCheckBox ckFastMd5_{0};
  MemoryButton btCancel_;
};

}  // namespace twinnow

#endif  // TWINNOW_CLI_TERMINAL_WINDOW_H_
