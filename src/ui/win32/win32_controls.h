#ifndef TWINNOW_UI_WIN32_WIN32_CONTROLS_H_
#define TWINNOW_UI_WIN32_WIN32_CONTROLS_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit.h"
#include "ui/toolkit_services.h"
#include "ui/win32/twips.h"

namespace twinnow {

// The seam's controls over Win32 child windows, which the main frame owns. Sizes in twips
// over pixels by the screen's DPI.

class Win32Control {
 public:
  explicit Win32Control(HWND window) : window_(window) {}
  HWND handle() const { return window_; }

 protected:
  bool isEnabled() const { return IsWindowEnabled(window_) != FALSE; }
  void enable(bool enabled) { EnableWindow(window_, enabled ? TRUE : FALSE); }

  HWND window_;
};

// Posted by a list box to its parent, with the list's control id as wParam, for the parent to
// call showBatch() at the next event round.
inline constexpr UINT kShowBatchMessage = WM_APP + 1;

// A LISTBOX. Every selection change, by the user (LBN_SELCHANGE) or by setListIndex, reaches
// `onSelectionChange`.
//
// Lines added are shown in batches: the list stops redrawing at the first line of a batch and
// is redrawn once, with the selection set meanwhile, at the next event round (or when another
// change needs it), so a run that adds thousands of lines between two rounds paints once. What
// the list holds, its item data and its selection read back at once as they were set;
// `onSelectionChange` is still called on every setListIndex. Rows show control characters as
// symbols; text() gives the text as it was stored.
class Win32ListBox : public ListBox, public ControlSize, public Win32Control {
 public:
  Win32ListBox(HWND window, Twips twips) : Win32Control(window), twips_(twips) {}

  bool enabled() const override { return isEnabled(); }
  void setEnabled(bool enabled) override { enable(enabled); }
  std::int32_t listCount() const override;
  std::u16string text(std::int32_t index) const override;
  void setText(std::int32_t index, const std::u16string& text) override;
  void addItem(const std::u16string& text) override;
  void removeItem(std::int32_t index) override;
  // Without a redraw per line: the list is drawn once, when all are gone.
  void removeItems(const std::vector<std::int32_t>& ascending) override;
  void clear() override;
  std::int32_t newIndex() const override { return newIndex_; }
  std::int32_t listIndex() const override;
  void setListIndex(std::int32_t index) override;
  std::int32_t itemData(std::int32_t index) const override;
  void setItemData(std::int32_t index, std::int32_t data) override;
  // In the list's own font, as the row shows it.
  std::int32_t textWidthTwips(const std::u16string& text) const override;
  // Each line is measured once, as it is added, so a run's end measures nothing.
  std::int32_t widestTextTwips() const override;
  // The extent is one of the batch's visible results: the batch is shown first, and the
  // selected line kept in sight when the horizontal bar takes room.
  void setHorizontalExtent(std::int32_t pixels) override;

  std::int32_t width() const override;
  std::int32_t height() const override;
  void setSize(std::int32_t width, std::int32_t height) override;

  // Redraws the list with the lines added since the last batch and the selection set meanwhile.
  void showBatch();

  std::function<void()> onSelectionChange;

 private:
  // Starts a batch at its first line: no redraw until showBatch.
  void beginBatch();
  // After lines were removed: a list scrolled past its new end (the control does not always
  // scroll back by itself) is scrolled back, so that its last lines fill the view.
  void keepEndInSight();
  // Selects `index` (-1: none), scrolled into sight, without telling anyone.
  void selectInList(std::int32_t index);
  // Width in pixels of `shown` in the list's font, on `dc` when given (a batch holds one).
  std::int32_t measure(const std::u16string& shown, HDC dc) const;

  Twips twips_;
  std::int32_t newIndex_ = -1;
  struct Line {
    std::u16string text;  // as stored
    std::int32_t width;   // as shown, in pixels
  };
  std::vector<Line> lines_;
  // The batch's device context, with the list's font, for measuring its lines.
  HDC batchDc_ = nullptr;
  HGDIOBJ batchFontBefore_ = nullptr;
  // Lines the list has storage reserved for.
  std::int32_t reserved_ = 0;
  bool inBatch_ = false;
  // A selection set during a batch; kNone when there is none.
  static constexpr std::int32_t kNone = -2;
  std::int32_t pendingSelection_ = kNone;
};

// A single-line EDIT.
class Win32TextBox : public TextBox, public Win32Control {
 public:
  explicit Win32TextBox(HWND window) : Win32Control(window) {}
  bool enabled() const override { return isEnabled(); }
  void setEnabled(bool enabled) override { enable(enabled); }
  std::u16string text() const override;
  void setText(const std::u16string& text) override;
};

class Win32Button : public Button, public Win32Control {
 public:
  explicit Win32Button(HWND window) : Win32Control(window) {}
  bool enabled() const override { return isEnabled(); }
  void setEnabled(bool enabled) override { enable(enabled); }
};

// An auto check box.
class Win32CheckBox : public CheckBox, public Win32Control {
 public:
  explicit Win32CheckBox(HWND window) : Win32Control(window) {}
  bool enabled() const override { return isEnabled(); }
  void setEnabled(bool enabled) override { enable(enabled); }
  int value() const override;
  void setValue(int value) override;
};

// A STATIC of several lines: CR LF breaks its lines as it is.
class Win32Label : public Label, public Win32Control {
 public:
  explicit Win32Label(HWND window) : Win32Control(window) {}
  bool enabled() const override { return isEnabled(); }
  void setEnabled(bool enabled) override { enable(enabled); }
  std::u16string caption() const override;
  void setCaption(const std::u16string& caption) override;
};

// The top-level window: outer size in twips.
class Win32Window : public Window, public Win32Control {
 public:
  Win32Window(HWND window, Twips twips) : Win32Control(window), twips_(twips) {}
  std::u16string title() const override;
  void setTitle(const std::u16string& title) override;
  std::int32_t outerWidth() const override;
  std::int32_t outerHeight() const override;
  void setOuterSize(std::int32_t width, std::int32_t height) override;
  bool minimized() const override { return IsIconic(window_) != FALSE; }
  // Posted: the request usually comes from inside a handler of the window itself.
  void close() override { PostMessageW(window_, WM_CLOSE, 0, 0); }

 private:
  Twips twips_;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_WIN32_WIN32_CONTROLS_H_
