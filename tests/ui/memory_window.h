#ifndef TWINNOW_TESTS_UI_MEMORY_WINDOW_H_
#define TWINNOW_TESTS_UI_MEMORY_WINDOW_H_

#include <filesystem>
#include <string>
#include <vector>

#include "files/platform.h"
#include "ui/main_window.h"
#include "ui/scripted_services.h"
#include "util/memory_controls.h"

namespace twinnow::testing {

class MemoryButton : public Button {
 public:
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }

 private:
  bool enabled_ = true;
};

class MemoryLabel : public Label {
 public:
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  std::u16string caption() const override { return caption_; }
  void setCaption(const std::u16string& caption) override { caption_ = caption; }

 private:
  std::u16string caption_;
  bool enabled_ = true;
};

// The form's frame at its start size (10590 x 6615 twips).
class MemoryFrame : public Window {
 public:
  std::u16string title() const override { return title_; }
  void setTitle(const std::u16string& title) override { title_ = title; }
  std::int32_t outerWidth() const override { return width; }
  std::int32_t outerHeight() const override { return height; }
  void setOuterSize(std::int32_t w, std::int32_t h) override {
    width = w;
    height = h;
  }
  bool minimized() const override { return isMinimized; }
  void close() override { ++closeRequests; }

  std::int32_t width = 10590;
  std::int32_t height = 6615;
  bool isMinimized = false;
  int closeRequests = 0;

 private:
  std::u16string title_;
};

// liOutput with a size, at its start size (10455 x 4155 twips).
class SizedListBox : public MemoryListBox, public ControlSize {
 public:
  std::int32_t width() const override { return w; }
  std::int32_t height() const override { return h; }
  void setSize(std::int32_t width, std::int32_t height) override {
    w = width;
    h = height;
  }
  std::int32_t w = 10455;
  std::int32_t h = 4155;
};

// fmMain over in-memory controls and scripted services, on the given platform.
class MemoryWindow {
 public:
  explicit MemoryWindow(Platform& platform) : window(controls(), services, platform) {
    liOutput.onSelectionChange = [this] { window.liOutput_Click(); };
  }

  // Fills a list box with lines (and item data for the result list).
  static void fill(MemoryListBox& list, const std::vector<std::u16string>& lines,
                   const std::vector<std::int32_t>& data = {}) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      list.addItem(lines[i]);
      if (i < data.size()) list.setItemData(static_cast<std::int32_t>(i), data[i]);
    }
  }
  static std::vector<std::u16string> texts(const MemoryListBox& list) {
    std::vector<std::u16string> out;
    for (const auto& line : list.lines()) out.push_back(line.text);
    return out;
  }

  MemoryFrame frame;
  MemoryListBox liDir;
  SizedListBox liOutput;
  MemoryTextBox txDir;
  MemoryButton btDirBrowse, btDirAdd, btDirRemove, btDirUp, btDirDown, btDirSave, btDirLoad,
      btDirClear, btDirSort, btDirRev, btSaveLog, btClearLog, btInclude, btExclude, btWipeZero,
      btWipeIdent, btRun, btCancel;
  MemoryCheckBox ckFastMd5{0};
  MemoryCheckBox ckZero{1};
  MemoryLabel Label1;
  ScriptedServices services;
  MainWindow window;

 private:
  MainControls controls() {
    MainControls c;
    c.fmMain = &frame;
    c.liDir = &liDir;
    c.liOutput = &liOutput;
    c.liOutputSize = &liOutput;
    c.txDir = &txDir;
    c.btDirBrowse = &btDirBrowse;
    c.btDirAdd = &btDirAdd;
    c.btDirRemove = &btDirRemove;
    c.btDirUp = &btDirUp;
    c.btDirDown = &btDirDown;
    c.btDirSave = &btDirSave;
    c.btDirLoad = &btDirLoad;
    c.btDirClear = &btDirClear;
    c.btDirSort = &btDirSort;
    c.btDirRev = &btDirRev;
    c.btSaveLog = &btSaveLog;
    c.ckFastMd5 = &ckFastMd5;
    c.btClearLog = &btClearLog;
    c.btInclude = &btInclude;
    c.btExclude = &btExclude;
    c.btWipeZero = &btWipeZero;
    c.btWipeIdent = &btWipeIdent;
    c.ckZero = &ckZero;
    c.Label1 = &Label1;
    c.btRun = &btRun;
    c.btCancel = &btCancel;
    btCancel.setEnabled(false);
    return c;
  }
};

// Plain text of a std::filesystem path, as the commands take it.
inline std::u16string u16(const std::filesystem::path& path) { return path.u16string(); }

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_UI_MEMORY_WINDOW_H_
