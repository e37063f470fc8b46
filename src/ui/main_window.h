#ifndef TWINNOW_UI_MAIN_WINDOW_H_
#define TWINNOW_UI_MAIN_WINDOW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/platform.h"
#include "model/folder_list.h"
#include "model/set_actions.h"
#include "search/md5_loader.h"
#include "ui/front_window.h"
#include "ui/main_controls.h"
#include "ui/toolkit.h"
#include "ui/toolkit_services.h"
#include "ui/window_hooks.h"
#include "ui/window_search.h"
#include "util/text_file.h"

namespace twinnow {

// The controls of fmMain as a toolkit made them: the frame, and one control per row of the
// table (mainControls()), in its order, each of its row's kind.
struct FormControls {
  Window* fmMain = nullptr;
  std::vector<Control*> controls;
};

// The main window fmMain without its toolkit: start-up, resize, the idle and busy states, the
// status line, and the handlers of every control. Its search reaches it through WindowHooks.
class MainWindow : public FrontWindow {
 public:
  MainWindow(const FormControls& controls, ToolkitServices& services, Platform& platform);

  // The load event: the start-up values, title, legend and the MD5 module check. False when
  // the module is missing: the message has been shown and the window must be unloaded
  // without being shown.
  bool formLoad();
  // The resize event: keeps the start size as the minimum; only liOutput follows the window.
  void formResize();
  // A request to close the window. True when it may close now. While a run is busy the run is
  // cancelled instead and the window closes by itself once the run has ended.
  bool queryClose();

  // WindowHooks; the status line, Cancel and the extent are FrontWindow's.
  void enableButton(bool b) override;
  // What the walk passed over is counted by the search and shown in the final status text.
  void folderNotListed(const std::u16string&, NotListed) override {}
  void linkNotFollowed(const std::u16string&) override {}
  // A message box; the run goes on without the log.
  void logFailed(const std::u16string& path) override;
  // A message box naming them.
  void holdsRecovered(const std::vector<std::u16string>& lines) override;
  const FolderList& folderList() const override { return folders_; }
  FolderList& folderList() { return folders_; }
  ListBox& liDir() override { return *liDir_; }
  ListBox& liOutput() override { return *liOutput_; }
  TextBox& txDir() override { return *txDir_; }
  CheckBox& ckZero() override { return *ckZero_; }
  CheckBox& ckFastMd5() override { return *ckFastMd5_; }

  // The events of the control in row `row` of the table: its click (for a list, its selection
  // change) and its double-click. Each runs the command its row names.
  void click(std::size_t row);
  void doubleClick(std::size_t row);
  // A shortcut key pressed in the window: clicks its control when that is enabled, unless the
  // press is a held key's repeat. False when no control has the key, for the toolkit to handle
  // it.
  bool shortcut(ShortcutKey key, bool repeat = false);

  // For the commands.
  Window& fmMain() { return *fmMain_; }
  ToolkitServices& services() { return services_; }
  FileSystem& fs() { return fs_; }
  TextFileSlot& textFile() { return textFile_; }
  // The search of the Run command, with the result its lines name and the live log.
  WindowSearch& state() { return search_; }
  // Which copy of each set of the result stays as wipes go on, made when first asked for after
  // a run (the result's sets are final then); forgetKeptCopies when a run starts.
  KeptCopies& keptCopies();
  void forgetKeptCopies() { keptCopies_.reset(); }
  const std::u16string& sFileFilter() const { return sFileFilter_; }
  const std::u16string& sAppPath() const { return sAppPath_; }
  const std::u16string& sVersion() const { return sVersion_; }
  // The title the window is given at start; the confirmations that name the window use it.
  const std::u16string& sTitle() const { return sTitle_; }
  // Puts what a command did into the title ("Twinnow - ..."); empty gives the start title back.
  void report(const std::u16string& what);
  // Busy while a run goes on: the Run button is then disabled.
  bool busy() const { return !btRun_->enabled(); }

 protected:
  double clockSeconds() override { return services_.timerSeconds(); }
  void processPendingEvents() override { services_.doEvents(); }
  Control& cancelButton() override { return *btCancel_; }
  std::int32_t twipsPerPixel() override { return services_.twipsPerPixelX(); }

 private:
  // Runs a handler's command; one that holds the window does not start while another goes on,
  // and a close asked for meanwhile happens once it ends.
  void handle(const Handler& handler);
  // The control of `name`, of its row's kind.
  template <typename T>
  T* control(std::string_view name) const;

  Window* fmMain_;
  std::vector<Control*> controls_;
  // Rows in enableButton's sequence.
  std::vector<std::size_t> switched_;
  ListBox* liDir_;
  ListBox* liOutput_;
  ControlSize* liOutputSize_;
  TextBox* txDir_;
  CheckBox* ckZero_;
  CheckBox* ckFastMd5_;
  Label* Label1_;
  Button* btRun_;
  Button* btCancel_;
  ToolkitServices& services_;
  FileSystem fs_;
  TextFileSlot textFile_;
  Md5Module md5_;
  WindowSearch search_;
  // What liDir shows.
  FolderList folders_;
  std::optional<KeptCopies> keptCopies_;

  std::u16string sAppPath_;
  std::u16string sVersion_;
  std::u16string sTitle_;
  std::u16string sFileFilter_;
  std::int32_t lMinWidth_ = 0;
  std::int32_t lMinHeight_ = 0;
  std::int32_t lOutputMarginW_ = 0;
  std::int32_t lOutputMarginH_ = 0;

  bool running_ = false;
  bool closePending_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_MAIN_WINDOW_H_
