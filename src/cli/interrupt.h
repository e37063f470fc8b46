#ifndef TWINNOW_CLI_INTERRUPT_H_
#define TWINNOW_CLI_INTERRUPT_H_

#include <functional>

namespace twinnow {

// Catches Ctrl-C (SIGINT). The first one is only recorded, for the run to cancel at its next
// cancel point. A second one ends the program with `status`, for a run stuck in a long hash:
// a watcher thread, woken through a pipe by the handler, first calls `beforeExit` (which flushes
// what was printed), since nothing but a flag and a write(2) is safe inside the handler itself.
// A third Ctrl-C ends the program at once, should that flush hang.
void installInterruptHandler(std::function<void()> beforeExit, int status);
// True once Ctrl-C has been pressed.
bool interruptPending();
// How many times Ctrl-C has been pressed. Any thread.
int interruptCount();
// From now on each of those steps comes one Ctrl-C later: while files are being deleted, the
// second Ctrl-C only hurries the stop, so that no file is left in the middle of its wipe.
void deferInterruptExit();

}  // namespace twinnow

#endif  // TWINNOW_CLI_INTERRUPT_H_
