#ifndef TWINNOW_UI_WIN32_WIN32_SERVICES_H_
#define TWINNOW_UI_WIN32_WIN32_SERVICES_H_

#include <windows.h>

#include "ui/toolkit_services.h"
#include "ui/win32/twips.h"

namespace twinnow {

// The toolkit services over Win32 and the common dialogs. Boxes and dialogs are owned by the
// main window once it is set.
class Win32ToolkitServices : public ToolkitServices {
 public:
  Win32ToolkitServices();
  // The owner of every box and dialog, and the window whose keys IsDialogMessage handles while
  // events are processed; may be null.
  void setOwner(HWND owner) { owner_ = owner; }
  HWND owner() const { return owner_; }

  int msgBox(const std::u16string& prompt, int style, const std::u16string& title) override;
  std::u16string inputBox(const std::u16string& prompt, const std::u16string& title) override;
  std::u16string browseForFolder(const std::u16string& title, std::uint32_t flags) override;
  std::u16string getSaveFileName(const FileDialogRequest& request) override;
  std::u16string getOpenFileName(const FileDialogRequest& request) override;
  void doEvents() override;
  double timerSeconds() override;
  std::int32_t twipsPerPixelX() override { return twips_.perPixel(); }
  std::u16string exeName() override;
  std::u16string makerUrl() override;
  // From the executable's version resource.
  int versionMajor() override { return version_[0]; }
  int versionMinor() override { return version_[1]; }
  int versionRevision() override { return version_[2]; }

 private:
  HWND owner_ = nullptr;
  Twips twips_;
  LARGE_INTEGER frequency_{};
  int version_[3] = {0, 0, 0};
};

// Sent to the dialog for a key pressed in it or one of its controls (WM_KEYDOWN's wParam and
// lParam); a dialog that takes the key for a shortcut answers nonzero.
inline constexpr UINT kShortcutKeyMessage = WM_APP + 2;

// Hands one message to the window it is for; `dialog`'s shortcut keys first, then
// IsDialogMessage for its Tab order and access keys.
void dispatchMessage(HWND dialog, MSG& message);

}  // namespace twinnow

#endif  // TWINNOW_UI_WIN32_WIN32_SERVICES_H_
