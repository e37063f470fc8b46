#include "ui/main_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "model/module_check.h"
#include "search/startup.h"
#include "ui/list_files.h"
#include "ui/visible_controls.h"
#include "util/utf8.h"

namespace twinnow {

// T may be any type the object also has: liOutput is fetched both as ListBox and as ControlSize. A
// null control ends the program here as well, and at() throws when the toolkit delivered too few
// controls.
template <typename T>
T* MainWindow::control(std::string_view name) const {
  T* typed = dynamic_cast<T*>(controls_.at(controlIndex(name)));
  if (typed == nullptr) {
    std::fprintf(stderr, "the control %.*s is not of its row's kind\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return typed;
}

// Members are initialised in the order the class declares them. controls_ must come before the
// pointers that control() looks up in it, and search_ after fs_, textFile_ and md5_, which it is
// given.
MainWindow::MainWindow(const FormControls& controls, ToolkitServices& services, Platform& platform)
    : FrontWindow(kEventIntervalSeconds),
      fmMain_(controls.fmMain),
      controls_(controls.controls),
      liDir_(control<ListBox>("liDir")),
      liOutput_(control<ListBox>("liOutput")),
      liOutputSize_(control<ControlSize>("liOutput")),
      txDir_(control<TextBox>("txDir")),
      ckZero_(control<CheckBox>("ckZero")),
      ckFastMd5_(control<CheckBox>("ckFastMd5")),
      Label1_(control<Label>("Label1")),
      btRun_(control<Button>("btRun")),
      btCancel_(control<Button>("btCancel")),
      services_(services),
      fs_(platform),
      textFile_(platform),
      search_(fs_, *this, textFile_, md5_) {
  attach(search_.cancel());
  const std::span<const ControlRow> rows = mainControls();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].switchOrder > 0) switched_.push_back(row);
  }
  // Puts Run (19) before Cancel (20), an order enableButton depends on.
  std::sort(switched_.begin(), switched_.end(), [&rows](std::size_t a, std::size_t b) {
    return rows[a].switchOrder < rows[b].switchOrder;
  });
}

bool MainWindow::formLoad() {
  // The shared steps: sAppPath, platform, "CWD"; no live log.
  sAppPath_ = startUp(fs_);
  search_.sLogPath.clear();
  sVersion_ = u16(std::to_string(services_.versionMajor()) + "." +
                  std::to_string(services_.versionMinor()) + "." +
                  std::to_string(services_.versionRevision()));
  sTitle_ = u"Twinnow v" + sVersion_ + u" - " + services_.makerUrl();
  fmMain_->setTitle(sTitle_);
  Label1_->setCaption(u"'>' orig, ' ' duplicate,\r\n'0' zero bytes, 'x' md5-error");
  sFileFilter_ = kFileFilter;

  if (!md5ModuleReady(md5_, fs_.platform())) {
    services_.msgBox(missingModuleMessage(), kMbOk | kMbIconError, u"Twinnow");
    return false;
  }

  lMinWidth_ = fmMain_->outerWidth();
  lMinHeight_ = fmMain_->outerHeight();
  lOutputMarginW_ = lMinWidth_ - liOutputSize_->width();
  lOutputMarginH_ = lMinHeight_ - liOutputSize_->height();
  return true;
}

void MainWindow::formResize() {
  Window& form = *fmMain_;
  // Checked first, as a minimized window could measure below the minimum and be forced back to it.
  if (form.minimized()) return;
  const std::int32_t width = form.outerWidth();
  const std::int32_t height = form.outerHeight();
  if (width < lMinWidth_ || height < lMinHeight_) {
    // The toolkit raises a further resize for the new size, which then passes.
    form.setOuterSize(width < lMinWidth_ ? lMinWidth_ : width,
                      height < lMinHeight_ ? lMinHeight_ : height);
    return;
  }
  liOutputSize_->setSize(width - lOutputMarginW_, height - lOutputMarginH_);
}

// running_ is also set during a wipe, so a close waits for that too.
bool MainWindow::queryClose() {
  if (!running_) return true;
  closePending_ = true;
  if (btCancel_->enabled()) btCancel_Click();
  return false;
}

void MainWindow::enableButton(bool b) {
  const std::span<const ControlRow> rows = mainControls();
  for (std::size_t row : switched_) {
    // Cancel takes the opposite of Run's state, which this loop has already switched: b = false
    // disables Run and then enables Cancel.
    controls_[row]->setEnabled(rows[row].enabled == Enabled::kBusy ? !btRun_->enabled() : b);
  }
}

void MainWindow::logFailed(const std::u16string& path) {
  services_.msgBox(u"Cannot write to the log file '" + withVisibleControls(path) +
                       u"' - the run goes on without the log. Save the log again to resume it.",
                   kMbOk | kMbIconError, u"Twinnow");
}

void MainWindow::holdsRecovered(const std::vector<std::u16string>& lines) {
  // A box stays readable with a few dozen lines; the rest are counted.
  constexpr std::size_t kShown = 20;
  std::u16string text;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) {
    text += (i == 0 ? u"" : u"\r\n") + withVisibleControls(lines[i]);
  }
  if (lines.size() > kShown) {
    text += u"\r\n... and " + u16(std::to_string(lines.size() - kShown)) + u" more";
  }
  services_.msgBox(text, kMbOk | kMbIconWarning, u"Twinnow");
}

void MainWindow::report(const std::u16string& what) {
  fmMain_->setTitle(what.empty() ? sTitle_ : u"Twinnow - " + what);
}

void MainWindow::click(std::size_t row) { handle(mainControls()[row].click); }

void MainWindow::doubleClick(std::size_t row) { handle(mainControls()[row].doubleClick); }

bool MainWindow::shortcut(ShortcutKey key, bool repeat) {
  const std::span<const ControlRow> rows = mainControls();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (key == ShortcutKey::kNone || rows[row].key != key) continue;
    if (!repeat && controls_[row]->enabled()) click(row);
    return true;
  }
  return false;
}

void MainWindow::handle(const Handler& handler) {
  if (handler.command == nullptr) return;
  if (!handler.holdsWindow) {
    handler.command(*this);
    return;
  }
  if (running_) return;
  // Set before the call, because events processed inside the command can come back into this
  // function.
  running_ = true;
  handler.command(*this);
  // Cleared before the close below, since queryClose refuses while it is set.
  running_ = false;
  if (closePending_) {
    closePending_ = false;
    fmMain_->close();
  }
}

KeptCopies& MainWindow::keptCopies() {
  if (!keptCopies_) keptCopies_.emplace(search_.result());
  return *keptCopies_;
}

}  // namespace twinnow
