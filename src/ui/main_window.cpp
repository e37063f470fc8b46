#include "ui/main_window.h"

#include <string>

#include "search/run.h"
#include "search/startup.h"
#include "ui/folder_list_commands.h"
#include "ui/list_files.h"
#include "ui/result_commands.h"
#include "util/utf8.h"

namespace twinnow {

MainWindow::MainWindow(const MainControls& controls, ToolkitServices& services, Platform& platform)
    : ui_(controls),
      services_(services),
      fs_(platform),
      textFile_(platform),
      search_(fs_, *this, textFile_, md5_) {}

bool MainWindow::formLoad() {
  // The shared steps: sAppPath, platform, granularity, "CWD", no live log.
  sAppPath_ = startUp(fs_, search_.state);
  sVersion_ = u16(std::to_string(services_.versionMajor()) + "." +
                  std::to_string(services_.versionMinor()) + "." +
                  std::to_string(services_.versionRevision()));
  ui_.fmMain->setTitle(u"Twinnow v" + sVersion_ + u" - " + services_.makerUrl());
  ui_.Label1->setCaption(u"'>' orig, ' ' duplicate,\r\n'0' zero bytes, 'x' md5-error");
  sFileFilter_ = kFileFilter;

  // The module must also load for hashing; a module that is there but unusable is as good as
  // missing.
  if (!Md5Module::present(fs_.platform()) || !md5_.load(fs_.platform())) {
    services_.msgBox(u"I'm missing the file '" + u16(kMd5ModuleFileName) +
                         u"' - Please copy it into my folder. I can't work without it - Thanks!",
                     kMbOk | kMbIconError, u"Twinnow");
    return false;
  }

  lMinWidth_ = ui_.fmMain->outerWidth();
  lMinHeight_ = ui_.fmMain->outerHeight();
  lOutputMarginW_ = lMinWidth_ - ui_.liOutputSize->width();
  lOutputMarginH_ = lMinHeight_ - ui_.liOutputSize->height();
  return true;
}

void MainWindow::formResize() {
  Window& form = *ui_.fmMain;
  if (form.minimized()) return;
  const std::int32_t width = form.outerWidth();
  const std::int32_t height = form.outerHeight();
  if (width < lMinWidth_ || height < lMinHeight_) {
    // The toolkit raises a further resize for the new size, which then passes.
    form.setOuterSize(width < lMinWidth_ ? lMinWidth_ : width,
                      height < lMinHeight_ ? lMinHeight_ : height);
    return;
  }
  ui_.liOutputSize->setSize(width - lOutputMarginW_, height - lOutputMarginH_);
}

bool MainWindow::queryClose() {
  if (!running_) return true;
  closePending_ = true;
  if (ui_.btCancel->enabled()) btCancel_Click();
  return false;
}

void MainWindow::enableButton(bool b) {
  Control* const ordered[] = {ui_.btDirBrowse, ui_.btDirAdd,    ui_.btDirRemove, ui_.btDirUp,
                              ui_.btDirDown,   ui_.btDirSave,   ui_.btDirLoad,   ui_.btDirClear,
                              ui_.btDirSort,   ui_.btDirRev,    ui_.btSaveLog,   ui_.ckFastMd5,
                              ui_.btClearLog,  ui_.btInclude,   ui_.btExclude,   ui_.btWipeZero,
                              ui_.ckZero,      ui_.btWipeIdent, ui_.btRun};
  for (Control* control : ordered) control->setEnabled(b);
  ui_.btCancel->setEnabled(!ui_.btRun->enabled());
  ui_.txDir->setEnabled(b);
  ui_.liDir->setEnabled(b);
  ui_.liOutput->setEnabled(b);
}

void MainWindow::showStatus(const std::u16string& text) {
  const double now = services_.timerSeconds();
  if (throttle_.due(now)) {
    ui_.txDir->setText(text);
    processEvents(now);
  } else if (now - lastEvents_ >= kEventIntervalSeconds) {
    processEvents(now);
  }
}

void MainWindow::showStatusNow(const std::u16string& text) {
  ui_.txDir->setText(text);
  processEvents(services_.timerSeconds());
}

void MainWindow::doEvents() { processEvents(services_.timerSeconds()); }

void MainWindow::processEvents(double now) {
  lastEvents_ = now;
  services_.doEvents();
}

void MainWindow::btCancel_Click() {
  ui_.btCancel->setEnabled(false);
  search_.state.bCancel = true;
  showStatusNow(u"cancel...");
}

void MainWindow::logFailed(const std::u16string& path) {
  services_.msgBox(u"Cannot write to the log file '" + path +
                       u"' - the run goes on without the log. Save the log again to resume it.",
                   kMbOk | kMbIconError, u"Twinnow");
}

void MainWindow::setListExtent(ListBox& list) {
  std::int32_t widest = 0;
  for (std::int32_t i = 0; i < list.listCount(); ++i) {
    const std::int32_t width = list.textWidthTwips(list.text(i));
    if (width > widest) widest = width;
  }
  std::int32_t twipsPerPixel = services_.twipsPerPixelX();
  if (twipsPerPixel <= 0) twipsPerPixel = 15;
  list.setHorizontalExtent(widest / twipsPerPixel + 10);
}

void MainWindow::wipeFile(const std::u16string& sFile) {
  // A read-only file goes too; a file that cannot be deleted simply stays.
  fs_.setFileAttr(sFile, kAttrNormal);
  fs_.deleteFile(sFile);
}

void MainWindow::runExclusive(void (*command)(MainWindow&)) {
  if (running_) return;
  running_ = true;
  command(*this);
  running_ = false;
  if (closePending_) {
    closePending_ = false;
    ui_.fmMain->close();
  }
}

void MainWindow::btRun_Click() {
  runExclusive([](MainWindow& window) { runCommand(window.search_); });
}

void MainWindow::btDirAdd_Click() { addCommand(*this); }
void MainWindow::btDirRemove_Click() { removeCommand(*this); }
void MainWindow::btDirUp_Click() { moveUpCommand(*this); }
void MainWindow::btDirDown_Click() { moveDownCommand(*this); }
void MainWindow::btDirRev_Click() { reverseCommand(*this); }
void MainWindow::btDirSort_Click() { sortCommand(*this); }
void MainWindow::btDirClear_Click() { clearListCommand(*this); }
void MainWindow::btDirBrowse_Click() { browseCommand(*this); }
void MainWindow::btInclude_Click() { patternCommand(*this, true); }
void MainWindow::btExclude_Click() { patternCommand(*this, false); }
void MainWindow::btDirSave_Click() { saveFolderListCommand(*this); }
void MainWindow::btDirLoad_Click() { loadFolderListCommand(*this); }
void MainWindow::btSaveLog_Click() { saveLogCommand(*this); }
void MainWindow::btClearLog_Click() { clearLogCommand(*this); }
// Wipes process events while they compare files, so they too hold the window until they end.
void MainWindow::btWipeZero_Click() { runExclusive(wipeZeroCommand); }
void MainWindow::btWipeIdent_Click() { runExclusive(wipeDuplicatesCommand); }
void MainWindow::liOutput_Click() { showLineCommand(*this); }
void MainWindow::liOutput_DblClick() { runExclusive(wipeOneCommand); }

}  // namespace twinnow
