#ifndef TWINNOW_CLI_INTERRUPT_H_
#define TWINNOW_CLI_INTERRUPT_H_

namespace twinnow {

// Catches Ctrl-C (SIGINT). The first one is only recorded, for the run to cancel at its next
// cancel point; a second one ends the program at once, for a run stuck in a long hash.
void installInterruptHandler();
// True once Ctrl-C has been pressed.
bool interruptPending();

}  // namespace twinnow

#endif  // TWINNOW_CLI_INTERRUPT_H_
