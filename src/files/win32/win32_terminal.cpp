#include <io.h>
#include <windows.h>

#include "files/terminal.h"

namespace twinnow {

namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// _isatty also answers true for NUL and other character devices; the console alone has a mode.
bool isConsole(int fd) {
  DWORD mode = 0;
  const HANDLE handle = handleOf(fd);
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

StreamTarget streamTarget(int fd) {
  if (isConsole(fd)) return StreamTarget::kTerminal;
  const HANDLE handle = handleOf(fd);
  if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE) {
    return StreamTarget::kPipe;
  }
  return StreamTarget::kOther;
}

// A process has one console at most.
bool sameTerminal(int first, int second) { return isConsole(first) && isConsole(second); }

unsigned terminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
  return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

// A console tells of a new size only through its input events, which this program does not
// read; its width is cheap to ask each time.
bool watchTerminalResizes() { return false; }

unsigned terminalResizes() { return 0; }

}  // namespace twinnow
