#include <QApplication>

#include "files/platform.h"
#include "ui/qt/main_form.h"
#include "ui/qt/qt_services.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  twinnow::QtToolkitServices services;
  twinnow::MainForm form(services, twinnow::systemPlatform());
  services.setOwner(&form);
  if (!form.load()) return 1;
  form.show();
  return app.exec();
}
