#include "cli/interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace twinnow {

namespace {

volatile std::sig_atomic_t gInterrupts = 0;
// The Ctrl-C that ends the program through the watcher; lock-free, so the handler may read it.
std::atomic<int> gExitAt{2};
// The pipe's write end, for the handler; -1 until the watcher runs.
volatile std::sig_atomic_t gWakeFd = -1;

#ifdef _WIN32
int makePipe(int fds[2]) { return _pipe(fds, 64, _O_BINARY); }
int readByte(int fd, char* byte) { return _read(fd, byte, 1); }
void writeByte(int fd) { _write(fd, "!", 1); }
#else
int makePipe(int fds[2]) { return pipe(fds); }
int readByte(int fd, char* byte) { return static_cast<int>(read(fd, byte, 1)); }
void writeByte(int fd) { [[maybe_unused]] const ssize_t written = write(fd, "!", 1); }
#endif

extern "C" void onInterrupt(int) {
  const int savedErrno = errno;  // the write below must not change it for the code it broke into
  gInterrupts = gInterrupts + 1;
  if (gInterrupts < gExitAt && gWakeFd >= 0) {
    // Windows resets the handler before calling it: the next Ctrl-C must come here too.
    std::signal(SIGINT, onInterrupt);
  } else {
    std::signal(SIGINT, SIG_DFL);
  }
  if (gWakeFd >= 0) writeByte(gWakeFd);
  errno = savedErrno;
}

void watch(int readFd, const std::function<void()>& beforeExit, int status) {
  int seen = 0;
  char byte = 0;
  for (;;) {
    const int got = readByte(readFd, &byte);
    // The signal may be taken on this very thread and break off its read.
    if (got < 0 && errno == EINTR) continue;
    if (got != 1) return;
    if (++seen < gExitAt) continue;
    beforeExit();
    std::_Exit(status);
  }
}

}  // namespace

void installInterruptHandler(std::function<void()> beforeExit, int status) {
  int fds[2];
  if (makePipe(fds) == 0) {
    gWakeFd = fds[1];
    // Never joined: it waits for the second Ctrl-C for as long as the program runs.
    std::thread(watch, fds[0], std::move(beforeExit), status).detach();
  }
  std::signal(SIGINT, onInterrupt);
}

bool interruptPending() { return gInterrupts != 0; }

int interruptCount() { return gInterrupts; }

void deferInterruptExit() { gExitAt = 3; }

}  // namespace twinnow
