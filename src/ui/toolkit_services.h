#ifndef TWINNOW_UI_TOOLKIT_SERVICES_H_
#define TWINNOW_UI_TOOLKIT_SERVICES_H_

#include <cstdint>
#include <string>

#include "ui/toolkit.h"

namespace twinnow {

// The rest of the windowing seam: the window itself, buttons and the label, and the blocking
// services (modal boxes, dialogs, pending events, clock). The desktop program implements them
// with Qt; tests script them.

inline constexpr int kMbOk = 0;
inline constexpr int kMbYesNo = 4;
inline constexpr int kMbIconError = 16;
inline constexpr int kMbIconQuestion = 32;
inline constexpr int kMbIconWarning = 48;
// No, the second button, is the default.
inline constexpr int kMbDefButton2 = 256;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// A push button; its click reaches the window's handler only while it is enabled.
class Button : public Control {};

// A caption of one or more lines.
class Label : public Control {
 public:
  virtual std::u16string caption() const = 0;
  virtual void setCaption(const std::u16string& caption) = 0;
};

// The main window's frame. Sizes are outer sizes in twips.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::u16string title() const = 0;
  virtual void setTitle(const std::u16string& title) = 0;
  virtual std::int32_t outerWidth() const = 0;
  virtual std::int32_t outerHeight() const = 0;
  virtual void setOuterSize(std::int32_t width, std::int32_t height) = 0;
  virtual bool minimized() const = 0;
  // Asks the toolkit to close (unload) the window; the program ends with it.
  virtual void close() = 0;
};

// What the save and open dialogs are handed, in the dialog record's terms.
struct FileDialogRequest {
  // Description NUL pattern NUL ... NUL NUL.
  std::u16string filter;
  std::uint32_t flags = 0;
  // Empty leaves the choice to the system.
  std::u16string initialFolder;
  std::u16string fileName;
  // Empty for the system's default title.
  std::u16string title;
};

class ToolkitServices {
 public:
  virtual ~ToolkitServices() = default;

  // A modal message box; `style` is kMbOk/kMbYesNo plus an icon. Returns the button pressed
  // (kIdYes, kIdNo, kIdOk). An empty title means the application's title.
  virtual int msgBox(const std::u16string& prompt, int style, const std::u16string& title) = 0;
  // A modal input box with an empty answer field: the typed text, empty on Cancel.
  virtual std::u16string inputBox(const std::u16string& prompt, const std::u16string& title) = 0;
  // The folder browser: the file buffer as the system fills it (the chosen folder, possibly
  // followed by NULs), empty when cancelled. `title` empty for none.
  virtual std::u16string browseForFolder(const std::u16string& title, std::uint32_t flags) = 0;
  // The save and open dialogs: the file buffer as the system fills it (possibly followed by
  // NULs), empty when cancelled or failed.
  virtual std::u16string getSaveFileName(const FileDialogRequest& request) = 0;
  virtual std::u16string getOpenFileName(const FileDialogRequest& request) = 0;

  // Processes every queued event (input, paint, resize) and returns.
  virtual void doEvents() = 0;
  // Seconds on a steady clock.
  virtual double timerSeconds() = 0;
  // The screen's horizontal twips per pixel.
  virtual std::int32_t twipsPerPixelX() = 0;

  // The application: the executable's name without folder and extension, its version, and the
  // maker's web address for the title.
  virtual std::u16string exeName() = 0;
  virtual std::u16string makerUrl() = 0;
  virtual int versionMajor() = 0;
  virtual int versionMinor() = 0;
  virtual int versionRevision() = 0;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_TOOLKIT_SERVICES_H_
