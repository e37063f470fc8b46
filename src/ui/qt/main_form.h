#ifndef TWINNOW_UI_QT_MAIN_FORM_H_
#define TWINNOW_UI_QT_MAIN_FORM_H_

#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>
#include <vector>

#include "files/platform.h"
#include "ui/main_window.h"
#include "ui/qt/qt_controls.h"
#include "ui/toolkit_services.h"

namespace twinnow {

// fmMain with Qt Widgets: creates the controls of the table (mainControls()) at their places,
// named and in tab order, wires their events to the window, and forwards resize and close
// requests.
class MainForm : public QWidget {
 public:
  MainForm(ToolkitServices& services, Platform& platform);
  ~MainForm() override;

  // The load event; false when the program must end without showing the window.
  bool load();

  // The widget of the control named `name` (list boxes are ExtentListView, the text box a
  // QLineEdit, buttons QPushButton, check boxes QCheckBox, the label a QLabel).
  template <typename W>
  W* widget(std::string_view name) const {
    return dynamic_cast<W*>(
        findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                            Qt::FindDirectChildrenOnly));
  }
  MainWindow& window() { return *window_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The widget of one row and its control for the window.
  void createControl(const ControlRow& row, const QFont& font);
  // Keeps the window's control over `widget` and gives the widget back.
  template <typename Adapter, typename Widget>
  Widget* adopt(Widget* widget) {
    controls_.push_back(std::make_unique<Adapter>(widget));
    return widget;
  }
  void connectEvents();

  QtWindow frame_{this};
  std::vector<QWidget*> widgets_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::unique_ptr<MainWindow> window_;
  bool loaded_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_QT_MAIN_FORM_H_
