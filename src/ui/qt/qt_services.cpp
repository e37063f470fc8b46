/*
 * Carries out the toolkit's service calls with Qt Widgets: message and input boxes, file and
 * folder dialogs, event processing, a timer and facts about the program. Text goes to Qt as
 * QString and comes back as UTF-16, paths with the system's separators, and a cancelled dialog
 * comes back as an empty string. The boxes and dialogs share one owner widget, which is null until
 * it is set, and run modally, so a call returns only once the user has answered. The timer's clock
 * starts with the object.
 */
#include "ui/qt/qt_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "ui/long_lines.h"
#include "ui/qt/qt_controls.h"

namespace twinnow {

namespace {

constexpr std::uint32_t kOfnOverwritePrompt = 0x2;

// Where the dialog opens: the initial folder, with the file name proposed in it.
QString dialogStart(const FileDialogRequest& request) {
  // Folder "/home/a" and name "b.txt" give "/home/a/b.txt"; with one part empty the other stands
  // alone, without a stray separator.
  const QString folder = QString::fromStdU16String(request.initialFolder);
  const QString name = QString::fromStdU16String(request.fileName);
  if (folder.isEmpty()) return name;
  if (name.isEmpty()) return folder;
  return folder + QLatin1Char('/') + name;
}

// Qt's dialogs answer with "/" on every system; the path rules want the system's separator.
std::u16string nativePath(const QString& path) {
  return QDir::toNativeSeparators(path).toStdU16String();
}

// The widest a message box's line may be, in pixels: about as wide as Qt lets a box grow
// before it wraps the text itself.
constexpr int kMessageWidth = 480;

}  // namespace

QString wrapLongLines(const QString& text, const QFontMetrics& metrics, int width) {
  return QString::fromStdU16String(
      wrapLongLines(text.toStdU16String(), u"\n", width, [&metrics](std::u16string_view piece) {
        // fromRawData wraps the piece without copying it, so the QString must not outlive this
        // call. The measure runs for many pieces of a long text, and a copy each time would be
        // waste.
        return metrics.horizontalAdvance(QString::fromRawData(
            reinterpret_cast<const QChar*>(piece.data()), static_cast<qsizetype>(piece.size())));
      }));
}

QString qtFileFilter(const std::u16string& filter, bool caseSensitiveNames) {
  const QStringList parts = QString::fromStdU16String(filter).split(QChar(0));
  QStringList filters;
  // Parts are taken in pairs, so a description without a pattern after it is dropped. The closing
  // NULs leave empty parts, and the first empty description ends the list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QStringList patterns;
    for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = raw.trimmed();
      if (pattern == QStringLiteral("*.*")) {
        patterns << QStringLiteral("*");
        continue;
      }
      patterns << pattern;
      if (caseSensitiveNames && pattern.toLower() != pattern) patterns << pattern.toLower();
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

QtToolkitServices::QtToolkitServices() { clock_.start(); }

int QtToolkitServices::msgBox(const std::u16string& prompt, int style,
                              const std::u16string& title) {
  QMessageBox box(owner_);
  box.setWindowTitle(title.empty() ? QStringLiteral("Twinnow") : QString::fromStdU16String(title));
  // displayText comes first: the wrapping knows only LF as a line break, and a CR left in the
  // prompt would be measured as part of a line.
  box.setText(wrapLongLines(displayText(prompt), QFontMetrics(box.font()), kMessageWidth));
  // The style packs several choices: bits 4 to 7 select the icon, the lowest four the buttons.
  switch (style & 0xF0) {
    case kMbIconError:
      box.setIcon(QMessageBox::Critical);
      break;
    case kMbIconQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case kMbIconWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    default:
      break;
  }
  if ((style & 0x0F) == kMbYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton((style & kMbDefButton2) != 0 ? QMessageBox::No : QMessageBox::Yes);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int pressed = box.exec();
  // Escape or closing a Yes/No box counts as No in Qt, so a dismissed question never reads as
  // consent.
  if (pressed == QMessageBox::Yes) return kIdYes;
  if (pressed == QMessageBox::No) return kIdNo;
  return kIdOk;
}

std::u16string QtToolkitServices::inputBox(const std::u16string& prompt,
                                           const std::u16string& title) {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(owner_, QString::fromStdU16String(title), displayText(prompt),
                            QLineEdit::Normal, QString(), &ok);
  // Cancelling and confirming an empty field give the same empty result; callers cannot tell them
  // apart.
  return ok ? answer.toStdU16String() : std::u16string();
}

std::u16string QtToolkitServices::browseForFolder(const std::u16string& title, std::uint32_t) {
  // Without a root the browse starts at the top of the folder tree; here that is the home
  // folder, not the program's current folder.
  QFileDialog dialog(owner_, QString(), QDir::homePath());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // After the mode, which would put Qt's own caption in place of the one asked for.
  dialog.setWindowTitle(QString::fromStdU16String(title));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return u"";
  return nativePath(dialog.selectedFiles().front());
}

std::u16string QtToolkitServices::getSaveFileName(const FileDialogRequest& request) {
  QFileDialog::Options options;
  // Qt asks before overwriting by default, so the option is needed when the caller did not request
  // that question.
  if ((request.flags & kOfnOverwritePrompt) == 0) options |= QFileDialog::DontConfirmOverwrite;
  return nativePath(QFileDialog::getSaveFileName(
      owner_, QString::fromStdU16String(request.title), dialogStart(request),
      qtFileFilter(request.filter, true), nullptr, options));
}

std::u16string QtToolkitServices::getOpenFileName(const FileDialogRequest& request) {
  return nativePath(QFileDialog::getOpenFileName(owner_, QString::fromStdU16String(request.title),
                                                 dialogStart(request),
                                                 qtFileFilter(request.filter, true)));
}

// User input is included, so handlers can run, and change the caller's state, before this returns.
void QtToolkitServices::doEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

double QtToolkitServices::timerSeconds() {
  // QElapsedTimer is monotonic: it does not jump with the time of day.
  return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

std::int32_t QtToolkitServices::twipsPerPixelX() { return kTwipsPerPixel; }

std::u16string QtToolkitServices::exeName() {
  // Only the last suffix is cut: "a.b.exe" gives "a.b".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdU16String();
}

std::u16string QtToolkitServices::makerUrl() {
  return QStringLiteral(TWINNOW_MAKER_URL).toStdU16String();
}

int QtToolkitServices::versionMajor() { return TWINNOW_VERSION_MAJOR; }
int QtToolkitServices::versionMinor() { return TWINNOW_VERSION_MINOR; }
int QtToolkitServices::versionRevision() { return TWINNOW_VERSION_PATCH; }

}  // namespace twinnow
