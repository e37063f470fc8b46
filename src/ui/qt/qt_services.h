#ifndef TWINNOW_UI_QT_QT_SERVICES_H_
#define TWINNOW_UI_QT_QT_SERVICES_H_

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include "ui/toolkit_services.h"

namespace twinnow {

// The dialogs' filter list (description NUL pattern NUL ... NUL NUL) as a Qt filter string.
// On case-sensitive systems each pattern is offered in lower case too, and "*.*" means every
// file, as it does on Windows.
QString qtFileFilter(const std::u16string& filter, bool caseSensitiveNames);

// The shared wrapLongLines with Qt's measure, in pixels, and LF between the pieces.
QString wrapLongLines(const QString& text, const QFontMetrics& metrics, int width);

// The toolkit services with Qt Widgets: modal boxes and dialogs owned by the main window.
class QtToolkitServices : public ToolkitServices {
 public:
  QtToolkitServices();
  // The owner of every box and dialog; may be null.
  void setOwner(QWidget* owner) { owner_ = owner; }

  int msgBox(const std::u16string& prompt, int style, const std::u16string& title) override;
  std::u16string inputBox(const std::u16string& prompt, const std::u16string& title) override;
  std::u16string browseForFolder(const std::u16string& title, std::uint32_t flags) override;
  std::u16string getSaveFileName(const FileDialogRequest& request) override;
  std::u16string getOpenFileName(const FileDialogRequest& request) override;
  void doEvents() override;
  double timerSeconds() override;
  std::int32_t twipsPerPixelX() override;
  std::u16string exeName() override;
  std::u16string makerUrl() override;
  int versionMajor() override;
  int versionMinor() override;
  int versionRevision() override;

 private:
  QWidget* owner_ = nullptr;
  QElapsedTimer clock_;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_QT_QT_SERVICES_H_
