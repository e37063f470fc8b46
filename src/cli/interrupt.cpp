#include "cli/interrupt.h"

#include <csignal>

namespace twinnow {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int) {
  gInterrupted = 1;
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

void installInterruptHandler() { std::signal(SIGINT, onInterrupt); }

bool interruptPending() { return gInterrupted != 0; }

}  // namespace twinnow
