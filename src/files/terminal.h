#ifndef TWINNOW_FILES_TERMINAL_H_
#define TWINNOW_FILES_TERMINAL_H_

namespace twinnow {

// What a C file descriptor of this process writes to, for a terminal program that draws a
// progress line on one stream while its results go to another.
enum class StreamTarget {
  kOther,     // a file, a device, nothing
  kTerminal,  // a terminal or console
  kPipe,      // a pipe or FIFO, whose reader may well write to the terminal itself
};

StreamTarget streamTarget(int fd);

// True when both descriptors write to one terminal (on Windows: both to the console).
bool sameTerminal(int first, int second);

// The width in columns of the terminal or console `fd` writes to; 0 when it is none or does
// not say.
unsigned terminalColumns(int fd);

// Counts the changes of the terminal's size from now on (SIGWINCH), so that a width measured
// once holds until the count moves; false where the system sends no such signal (the width is
// then to be measured each time). Call it once, before threads start.
bool watchTerminalResizes();
// The changes counted since watchTerminalResizes.
unsigned terminalResizes();

}  // namespace twinnow

#endif  // TWINNOW_FILES_TERMINAL_H_
