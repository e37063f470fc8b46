#ifndef TWINNOW_UI_MAIN_WINDOW_H_
#define TWINNOW_UI_MAIN_WINDOW_H_

#include <cstdint>
#include <limits>
#include <string>

#include "files/file_system.h"
#include "files/platform.h"
#include "search/md5_loader.h"
#include "search/search.h"
#include "search/window_hooks.h"
#include "util/status_throttle.h"
#include "util/text_file.h"
#include "util/toolkit.h"
#include "util/toolkit_services.h"

namespace twinnow {

// A control that the resize handler sizes, in twips.
class ControlSize {
 public:
  virtual ~ControlSize() = default;
  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  virtual void setSize(std::int32_t width, std::int32_t height) = 0;
};

// The controls of fmMain, owned by the toolkit layer. Every pointer must be set.
struct MainControls {
  Window* fmMain = nullptr;
  ListBox* liDir = nullptr;
  ListBox* liOutput = nullptr;
  ControlSize* liOutputSize = nullptr;
  TextBox* txDir = nullptr;
  Button* btDirBrowse = nullptr;
  Button* btDirAdd = nullptr;
  Button* btDirRemove = nullptr;
  Button* btDirUp = nullptr;
  Button* btDirDown = nullptr;
  Button* btDirSave = nullptr;
  Button* btDirLoad = nullptr;
  Button* btDirClear = nullptr;
  Button* btDirSort = nullptr;
  Button* btDirRev = nullptr;
  Button* btSaveLog = nullptr;
  CheckBox* ckFastMd5 = nullptr;
  Button* btClearLog = nullptr;
  Button* btInclude = nullptr;
  Button* btExclude = nullptr;
  Button* btWipeZero = nullptr;
  Button* btWipeIdent = nullptr;
  CheckBox* ckZero = nullptr;
  Label* Label1 = nullptr;
  Button* btRun = nullptr;
  Button* btCancel = nullptr;
};

// The main window fmMain without its toolkit: start-up, resize, the idle and busy states, the
// status line, and the handlers of every control. The search reaches it through WindowHooks.
class MainWindow : public WindowHooks {
 public:
  MainWindow(const MainControls& controls, ToolkitServices& services, Platform& platform);

  // The load event: the start-up values, title, legend and the MD5 module check. False when
  // the module is missing: the message has been shown and the window must be unloaded
  // without being shown.
  bool formLoad();
  // The resize event: keeps the start size as the minimum; only liOutput follows the window.
  void formResize();
  // A request to close the window. True when it may close now. While a run is busy the run is
  // cancelled instead and the window closes by itself once the run has ended.
  bool queryClose();

  // WindowHooks.
  void enableButton(bool b) override;
  void showStatus(const std::u16string& text) override;
  void showStatusNow(const std::u16string& text) override;
  void btCancel_Click() override;
  void setListExtent(ListBox& list) override;
  void doEvents() override;
  // What the walk passed over is counted by the search and shown in the final status text.
  void folderNotListed(const std::u16string&, NotListed) override {}
  void linkNotFollowed(const std::u16string&) override {}
  // A message box; the run goes on without the log.
  void logFailed(const std::u16string& path) override;
  ListBox& liDir() override { return *ui_.liDir; }
  ListBox& liOutput() override { return *ui_.liOutput; }
  TextBox& txDir() override { return *ui_.txDir; }
  CheckBox& ckZero() override { return *ui_.ckZero; }
  CheckBox& ckFastMd5() override { return *ui_.ckFastMd5; }

  // Deletes a file (long-path form) after clearing its attributes; nothing is reported.
  void wipeFile(const std::u16string& sFile);

  // Event handlers.
  void btRun_Click();
  void btDirAdd_Click();
  void btDirRemove_Click();
  void btDirUp_Click();
  void btDirDown_Click();
  void btDirRev_Click();
  void btDirSort_Click();
  void btDirClear_Click();
  void btDirBrowse_Click();
  void btInclude_Click();
  void btExclude_Click();
  void btDirSave_Click();
  void btDirLoad_Click();
  void btSaveLog_Click();
  void btClearLog_Click();
  void btWipeZero_Click();
  void btWipeIdent_Click();
  void liOutput_Click();
  void liOutput_DblClick();

  // For the commands.
  const MainControls& ui() const { return ui_; }
  ToolkitServices& services() { return services_; }
  FileSystem& fs() { return fs_; }
  TextFileSlot& textFile() { return textFile_; }
  SearchState& state() { return search_.state; }
  const std::u16string& sFileFilter() const { return sFileFilter_; }
  const std::u16string& sAppPath() const { return sAppPath_; }
  const std::u16string& sVersion() const { return sVersion_; }
  // Busy while a run goes on: the Run button is then disabled.
  bool busy() const { return !ui_.btRun->enabled(); }

 private:
  // Lets the toolkit process its pending events; `now` is the clock's reading.
  void processEvents(double now);

  // Runs a command that processes events (a run, a wipe) unless one is already going on; a
  // close asked for meanwhile happens once it ends.
  void runExclusive(void (*command)(MainWindow&));

  MainControls ui_;
  ToolkitServices& services_;
  FileSystem fs_;
  TextFileSlot textFile_;
  Md5Module md5_;
  SearchContext search_;
  StatusThrottle throttle_;

  std::u16string sAppPath_;
  std::u16string sVersion_;
  std::u16string sFileFilter_;
  std::int32_t lMinWidth_ = 0;
  std::int32_t lMinHeight_ = 0;
  std::int32_t lOutputMarginW_ = 0;
  std::int32_t lOutputMarginH_ = 0;

  // Clock reading when events were last processed.
  double lastEvents_ = -std::numeric_limits<double>::infinity();
  bool running_ = false;
  bool closePending_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_MAIN_WINDOW_H_
