#include <QApplication>
#include <QDir>
#include <QIcon>

#include "files/platform.h"
#include "ui/qt/main_form.h"
#include "ui/qt/qt_services.h"

int main(int argc, char* argv[]) {
  // Before the toolkit starts threads: the platform grows the descriptor table while the process
  // has one thread, which takes no wait for other threads.
  twinnow::Platform& platform = twinnow::systemPlatform();
  QApplication app(argc, argv);
  // Ties the window to its desktop entry (the Wayland app id, the dock's icon and grouping).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.twinnow.Twinnow"));
  // The icon by the desktop entry's name, from the icon theme; the installed program also finds
  // the icons installed with it (share/icons beside lib/twinnow), whatever the prefix.
  QIcon::setThemeSearchPaths(QIcon::themeSearchPaths()
                             << QDir(QCoreApplication::applicationDirPath())
                                    .absoluteFilePath(QStringLiteral("../../share/icons")));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.twinnow.Twinnow")));

  twinnow::QtToolkitServices services;
  twinnow::MainForm form(services, platform);
  services.setOwner(&form);
  if (!form.load()) return 1;
  form.show();
  return app.exec();
}
