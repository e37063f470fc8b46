#ifndef TWINNOW_UI_WIN32_MAIN_FRAME_H_
#define TWINNOW_UI_WIN32_MAIN_FRAME_H_

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "files/platform.h"
#include "ui/main_window.h"
#include "ui/toolkit_services.h"
#include "ui/win32/twips.h"
#include "ui/win32/win32_controls.h"

namespace twinnow {

// fmMain as a Win32 window: creates the child controls at their places in Tab order, hands
// their notifications to the window's handlers, and forwards resize and close requests. The
// window is created hidden; it is shown only after a successful load.
class MainFrame {
 public:
  // `endsProgram`: destroying the window posts the quit message (the program's own window).
  MainFrame(ToolkitServices& services, Platform& platform, bool endsProgram);
  ~MainFrame();
  MainFrame(const MainFrame&) = delete;
  MainFrame& operator=(const MainFrame&) = delete;

  // The load event; false when the program must end without showing the window (it is then
  // destroyed).
  bool load();
  void show(int how);

  HWND handle() const { return frame_; }
  // A child control by its name in the table (liDir, btRun, ...).
  HWND control(std::string_view name) const;
  MainWindow& window() { return *window_; }
  const Twips& twips() const { return twips_; }

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void createControls();
  void onCommand(int id, int code);

  Twips twips_;
  bool endsProgram_;
  HWND frame_ = nullptr;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  std::vector<HWND> children_;
  HWND lastFocus_ = nullptr;

  std::unique_ptr<Win32Window> fmMain_;
  // One per row of the table, in its order.
  std::vector<std::unique_ptr<Control>> controls_;
  std::unique_ptr<MainWindow> window_;
  bool loaded_ = false;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_WIN32_MAIN_FRAME_H_
