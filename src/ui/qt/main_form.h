#ifndef TWINNOW_UI_QT_MAIN_FORM_H_
#define TWINNOW_UI_QT_MAIN_FORM_H_

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "files/platform.h"
#include "ui/main_window.h"
#include "ui/qt/qt_controls.h"
#include "util/toolkit_services.h"

namespace twinnow {

// The widgets of fmMain, in tab order.
struct MainWidgets {
  ExtentListWidget* liDir = nullptr;
  ExtentListWidget* liOutput = nullptr;
  QLineEdit* txDir = nullptr;
  QPushButton* btDirBrowse = nullptr;
  QPushButton* btDirAdd = nullptr;
  QPushButton* btDirRemove = nullptr;
  QPushButton* btDirUp = nullptr;
  QPushButton* btDirDown = nullptr;
  QPushButton* btDirSave = nullptr;
  QPushButton* btDirLoad = nullptr;
  QPushButton* btDirClear = nullptr;
  QPushButton* btDirSort = nullptr;
  QPushButton* btDirRev = nullptr;
  QPushButton* btSaveLog = nullptr;
  QCheckBox* ckFastMd5 = nullptr;
  QPushButton* btClearLog = nullptr;
  QPushButton* btInclude = nullptr;
  QPushButton* btExclude = nullptr;
  QPushButton* btWipeZero = nullptr;
  QPushButton* btWipeIdent = nullptr;
  QCheckBox* ckZero = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* btRun = nullptr;
  QPushButton* btCancel = nullptr;
};

// fmMain with Qt Widgets: builds the controls at their places, wires their events to the
// window's handlers, and forwards resize and close requests.
class MainForm : public QWidget {
 public:
  MainForm(ToolkitServices& services, Platform& platform);
  ~MainForm() override;

  // The load event; false when the program must end without showing the window.
  bool load();

  const MainWidgets& widgets() const { return widgets_; }
  MainWindow& window() { return *window_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void connectEvents();

  MainWidgets widgets_;
  std::unique_ptr<QtWindow> frame_;
  std::unique_ptr<QtListBox> liDir_;
  std::unique_ptr<QtListBox> liOutput_;
  std::unique_ptr<QtTextBox> txDir_;
  std::vector<std::unique_ptr<QtButton>> buttons_;
  std::unique_ptr<QtCheckBox> ckFastMd5_;
  std::unique_ptr<QtCheckBox> ckZero_;
  std::unique_ptr<QtLabel> label1_;
  std::unique_ptr<MainWindow> window_;
  bool loaded_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_QT_MAIN_FORM_H_
