/*
 * Tells what a stream leads to and how wide its terminal is, and counts resize signals for callers
 * to poll.
 */
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "files/terminal.h"

namespace twinnow {

namespace {

volatile std::sig_atomic_t gResizes = 0;

// Interrupts the program at any point, so it touches nothing but a volatile sig_atomic_t.
extern "C" void onResize(int) { gResizes = gResizes + 1; }

}  // namespace

StreamTarget streamTarget(int fd) {
  if (isatty(fd) != 0) return StreamTarget::kTerminal;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) return StreamTarget::kPipe;
  return StreamTarget::kOther;
}

bool sameTerminal(int first, int second) {
  struct stat a {};
  struct stat b {};
  // st_rdev is the terminal's own device number; st_dev would only name the file system its node
  // lies on.
  return isatty(first) != 0 && isatty(second) != 0 && fstat(first, &a) == 0 &&
         fstat(second, &b) == 0 && a.st_rdev == b.st_rdev;
}

// 0 when the width is unknown: no terminal, or one that reports 0.
unsigned terminalColumns(int fd) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool watchTerminalResizes() {
  struct sigaction action {};
  action.sa_handler = onResize;
  sigemptyset(&action.sa_mask);
  // Reads and listings the signal breaks into go on as if it never came.
  action.sa_flags = SA_RESTART;
  return sigaction(SIGWINCH, &action, nullptr) == 0;
}

unsigned terminalResizes() { return static_cast<unsigned>(gResizes); }

}  // namespace twinnow
