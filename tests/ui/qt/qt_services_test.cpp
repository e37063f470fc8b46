#include "ui/qt/qt_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

namespace twinnow::testing {
namespace {

// Hands the modal dialog that the next call opens to `look` once it is up, then closes it
// (a look that forgets to must not leave the test waiting).
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> look) {
  QTimer::singleShot(0, [look] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<Dialog*>(modal)) look(*dialog);
    if (QApplication::activeModalWidget() == modal && modal != nullptr) modal->close();
  });
}

TEST(QtServicesTest, BrowseStartsAtTheHomeFolderUnderTheGivenTitle) {
  QtToolkitServices services;
  bool shown = false;
  whenShown<QFileDialog>([&](QFileDialog& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle(), QString());
    EXPECT_EQ(dialog.directory().absolutePath(), QDir::homePath());
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    dialog.reject();
  });
  EXPECT_EQ(services.browseForFolder(u"", 81), u"");
  EXPECT_TRUE(shown);
}

TEST(QtServicesTest, AMessageShowsEveryLineOfALongPathWhole) {
  QtToolkitServices services;
  // About 1000 characters: many folders, then a name wider than a line.
  std::u16string path;
  for (int i = 0; i < 30; ++i) path += u"/folder-" + std::u16string(20, char16_t(u'a' + i % 26));
  path += u"/" + std::u16string(200, u'n') + u".jpg";
  const std::u16string prompt = u"Do you want to wipe this file?\r" + path;
  QStringList lines;
  bool whole = true;
  whenShown<QMessageBox>([&](QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    lines = label->text().split(QLatin1Char('\n'));
    const QFontMetrics metrics(label->font());
    for (const QString& line : lines) {
      whole = whole && metrics.horizontalAdvance(line) <= label->contentsRect().width();
    }
    box.button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(services.msgBox(prompt, kMbYesNo | kMbIconQuestion, u"Twinnow"), kIdYes);
  EXPECT_TRUE(whole);
  EXPECT_GT(lines.size(), 5);
  // Breaks only: the lines hold the prompt's text as it is.
  EXPECT_EQ(lines.mid(1).join(QString()), QString::fromStdU16String(path));
  EXPECT_EQ(lines.front(), QStringLiteral("Do you want to wipe this file?"));
}

// A long path or an unbroken run would make the box as wide as itself, past the screen.
TEST(QtServicesTest, AMessageWithALongLineStaysWithinTheScreen) {
  std::u16string path;
  while (path.size() < 4000) path += u"/folder-" + std::u16string(60, u'f');
  path += u"/photo.jpg";
  struct Case {
    const char* name;
    std::u16string prompt;
  };
  const Case cases[] = {
      {"a long path", u"Do you want to wipe this file?\r" + path},
      {"one unbroken run", u"Kept 1 file:\r" + std::u16string(3000, u'n')},
      {"a long sentence", u"Cannot write to the log file '" + std::u16string(40, u'l') +
                              u"' - the run goes on without the log. Save the log again to "
                              u"resume it. The run goes on without the log, again and again."},
  };
  QtToolkitServices services;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRect box;
    QRect screen;
    whenShown<QMessageBox>([&](QMessageBox& shown) {
      box = shown.frameGeometry();
      screen = shown.screen()->availableGeometry();
      shown.button(QMessageBox::Ok)->click();
    });
    services.msgBox(c.prompt, kMbOk | kMbIconWarning, u"Twinnow");
    EXPECT_GT(box.width(), 0);
    EXPECT_LE(box.width(), screen.width());
  }
}

}  // namespace
}  // namespace twinnow::testing
