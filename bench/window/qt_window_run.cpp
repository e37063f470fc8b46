// Times a run of the desktop window (Qt Widgets, driven without a person; QT_QPA_PLATFORM=
// offscreen needs no display) over the given folders: from the Run press until the window is
// idle again. With --cancel-at S, Cancel is pressed S seconds into the run, from another thread
// as a user's click arrives (queued for the window's next event round), and the time from the
// press until the window is idle is the cancel latency.
//
// With --list-cap N the result list holds up to N lines instead of 32767, to time the window at
// the scanner's full output.
//
// With --wipe, "wipe duplicates" is pressed after the run and its confirmation answered Yes;
// wipe_seconds is the time from the press until the window is idle again.
//
// Usage: qt_window_run [--cancel-at S] [--list-cap N] [--wipe] FOLDER ...
// Prints: seconds=... lines=... [cancel_ms=... lines_at_press=...] [wipe_seconds=...
// lines_after_wipe=...] status=<the end text>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "files/platform.h"
#include "ui/qt/main_form.h"
#include "ui/qt/qt_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  std::optional<double> cancelAt;
  std::optional<int> listCap;
  bool wipe = false;
  std::vector<QString> folders;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cancel-at") == 0 && i + 1 < argc) {
      cancelAt = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--wipe") == 0) {
      wipe = true;
    } else if (std::strcmp(argv[i], "--list-cap") == 0 && i + 1 < argc) {
      listCap = std::atoi(argv[++i]);
    } else {
      folders.push_back(QString::fromLocal8Bit(argv[i]));
    }
  }
  if (folders.empty()) {
    std::fprintf(stderr,
                 "usage: qt_window_run [--cancel-at S] [--list-cap N] [--wipe] FOLDER ...\n");
    return 2;
  }

  twinnow::QtToolkitServices services;
  twinnow::MainForm form(services, twinnow::systemPlatform());
  services.setOwner(&form);
  if (!form.load()) return 1;
  form.show();
  QCoreApplication::processEvents();
  for (const QString& folder : folders) {
    form.widget<QLineEdit>("txDir")->setText(folder);
    form.widget<QPushButton>("btDirAdd")->click();
  }
  if (listCap) form.window().state().lListCap = *listCap;
  QPushButton* cancel = form.widget<QPushButton>("btCancel");
  twinnow::ListBox& output = form.window().liOutput();

  const Clock::time_point start = Clock::now();
  std::atomic<bool> ended{false};
  Clock::time_point pressed;
  std::atomic<int> linesAtPress{-1};
  std::thread presser;
  if (cancelAt) {
    presser = std::thread([&] {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(*cancelAt));
      if (ended) return;
      pressed = Clock::now();
      QMetaObject::invokeMethod(
          cancel,
          [&] {
            linesAtPress = output.listCount();
            cancel->click();
          },
          Qt::QueuedConnection);
    });
  }
  form.widget<QPushButton>("btRun")->click();
  const Clock::time_point end = Clock::now();
  ended = true;
  if (presser.joinable()) presser.join();
  QCoreApplication::processEvents();

  std::printf("seconds=%.3f lines=%d", secondsBetween(start, end), output.listCount());
  if (linesAtPress >= 0) {
    std::printf(" cancel_ms=%.1f lines_at_press=%d", 1000 * secondsBetween(pressed, end),
                linesAtPress.load());
  }
  if (wipe) {
    // The confirmation is answered as soon as it is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      }
    });
    answer.start(1);
    const Clock::time_point wipeStart = Clock::now();
    form.widget<QPushButton>("btWipeIdent")->click();
    const Clock::time_point wipeEnd = Clock::now();
    answer.stop();
    QCoreApplication::processEvents();
    std::printf(" wipe_seconds=%.3f lines_after_wipe=%d", secondsBetween(wipeStart, wipeEnd),
                output.listCount());
  }
  std::printf(" status=%s\n", form.widget<QLineEdit>("txDir")->text().toLocal8Bit().constData());
  return 0;
}
