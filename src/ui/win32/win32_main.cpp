// windows.h first: the other two build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
// clang-format on

#include "files/platform.h"
#include "ui/win32/main_frame.h"
#include "ui/win32/win32_services.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The newer folder browser needs OLE on this thread.
  OleInitialize(nullptr);
  twinnow::Win32ToolkitServices services;
  int status = 1;
  {
    twinnow::MainFrame frame(services, twinnow::systemPlatform(), true);
    // The missing-module message has no owner: the window is not shown yet, and never will be.
    if (frame.load()) {
      services.setOwner(frame.handle());
      frame.show(show);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        twinnow::dispatchMessage(frame.handle(), message);
      }
      status = 0;
    }
  }
  OleUninitialize();
  return status;
}
