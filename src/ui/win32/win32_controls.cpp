/*
 * Carries the toolkit's control calls to Win32 windows as messages and converts between twips and
 * pixels on the way. The list box needs the most care: row i of the control and lines_[i] must
 * stay the same line, the vector holding the raw text and pixel width, the control the form with
 * control characters made visible. Adding a line opens a batch with redraw off; the posted
 * message, or a change that cannot wait, ends it through showBatch. A selection set in between
 * waits in pendingSelection_, and listIndex answers from there.
 */
#include "ui/win32/win32_controls.h"

#include <algorithm>

#include "ui/visible_controls.h"
#include "ui/win32/win32_text.h"

namespace twinnow {

namespace {

// Outer size of a window in pixels.
SIZE outerPixels(HWND window) {
  // Zeroed first, so a window whose rectangle cannot be read counts as 0 by 0.
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void resizeTo(HWND window, int width, int height) {
  SetWindowPos(window, nullptr, 0, 0, width < 0 ? 0 : width, height < 0 ? 0 : height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

std::int32_t Win32ListBox::listCount() const { return static_cast<std::int32_t>(lines_.size()); }

std::u16string Win32ListBox::text(std::int32_t index) const {
  return index >= 0 && index < listCount() ? lines_[index].text : std::u16string();
}

void Win32ListBox::setText(std::int32_t index, const std::u16string& text) {
  if (index < 0 || index >= listCount()) return;
  showBatch();
  // A list box has no replace: insert the new line before the old one and drop the old, keeping
  // its data and the selection.
  const LRESULT data = SendMessageW(window_, LB_GETITEMDATA, index, 0);
  // Read before the old row goes, since deleting the selected row clears the selection. With index
  // 3, the new text goes in at 3, the old row moves to 4 and is deleted there.
  const bool selected = listIndex() == index;
  const std::u16string shown = withVisibleControls(text);
  SendMessageW(window_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(asWide(shown)));
  SendMessageW(window_, LB_DELETESTRING, index + 1, 0);
  SendMessageW(window_, LB_SETITEMDATA, index, data);
  if (selected) SendMessageW(window_, LB_SETCURSEL, index, 0);
  lines_[index] = {text, measure(shown, nullptr)};
}

void Win32ListBox::addItem(const std::u16string& text) {
  beginBatch();
  // The first line reserves 1024; the 1025th finds those used up, raises the figure to 2048 and
  // asks for 1024 more, at 160 bytes each.
  if (listCount() >= reserved_) {
    // Room for as many lines again, about a path each: the list then grows its arrays in a
    // few steps rather than every few lines.
    reserved_ = std::max<std::int32_t>(1024, 2 * listCount());
    SendMessageW(window_, LB_INITSTORAGE, static_cast<WPARAM>(reserved_ - listCount()),
                 static_cast<LPARAM>(reserved_ - listCount()) * 160);
  }
  // An empty `shown` means the text has nothing to replace and goes to the control as it is,
  // without a converted copy.
  const std::u16string shown = holdsControls(text) ? withVisibleControls(text) : std::u16string();
  const LRESULT at = SendMessageW(window_, LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(asWide(shown.empty() ? text : shown)));
  // A line the control refused must not enter lines_, or later indexes would point at the wrong
  // row.
  if (at == LB_ERR || at == LB_ERRSPACE) return;
  SendMessageW(window_, LB_SETITEMDATA, at, 0);
  lines_.push_back({text, measure(shown.empty() ? text : shown, batchDc_)});
  newIndex_ = static_cast<std::int32_t>(at);
}

void Win32ListBox::beginBatch() {
  if (inBatch_) return;
  inBatch_ = true;
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  // Held for the whole batch, so measuring thousands of lines takes one GetDC and one font
  // selection; showBatch gives it back.
  batchDc_ = GetDC(window_);
  batchFontBefore_ =
      SelectObject(batchDc_, reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0)));
  // Posted, not sent: it waits in the queue until the running handler lets events through. If no
  // batch is open when it arrives, showBatch returns at once.
  PostMessageW(GetParent(window_), kShowBatchMessage, static_cast<WPARAM>(GetDlgCtrlID(window_)),
               0);
}

void Win32ListBox::showBatch() {
  if (!inBatch_) return;
  inBatch_ = false;
  // The context gets its former font back before it is released, as GDI expects.
  SelectObject(batchDc_, batchFontBefore_);
  ReleaseDC(window_, batchDc_);
  batchDc_ = nullptr;
  // Done while redraw is still off, so scrolling to the selected line paints nothing by itself.
  if (pendingSelection_ != kNone) {
    selectInList(pendingSelection_);
    pendingSelection_ = kNone;
  }
  SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  // Rows, scroll bars and frame, all at once: nothing drawn while redraw was off stays stale.
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void Win32ListBox::removeItem(std::int32_t index) {
  if (index < 0 || index >= listCount()) return;
  showBatch();
  // Removing a line is no selection change; a removed selected line leaves none.
  if (SendMessageW(window_, LB_DELETESTRING, index, 0) == LB_ERR) return;
  lines_.erase(lines_.begin() + index);
  // Keeps newIndex_ inside the list; removing the last remaining line brings it to -1.
  if (newIndex_ >= listCount()) newIndex_ = listCount() - 1;
  keepEndInSight();
}

void Win32ListBox::removeItems(const std::vector<std::int32_t>& ascending) {
  if (ascending.empty()) return;
  showBatch();
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  std::vector<bool> gone(lines_.size(), false);
  // Goes from the end backwards, so a deletion does not shift the lines still to be removed. The
  // indexes must be distinct and ascending: a repeated one would delete the row that had moved up
  // into its place. lines_ keeps its old length during the loop, so the range check goes by the
  // old numbering.
  for (auto line = ascending.rbegin(); line != ascending.rend(); ++line) {
    if (*line < 0 || *line >= listCount()) continue;
    if (SendMessageW(window_, LB_DELETESTRING, *line, 0) != LB_ERR) gone[*line] = true;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (gone[i]) continue;
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  lines_.resize(kept);
  if (newIndex_ >= listCount()) newIndex_ = listCount() - 1;
  SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  keepEndInSight();
}

void Win32ListBox::keepEndInSight() {
  const LRESULT top = SendMessageW(window_, LB_GETTOPINDEX, 0, 0);
  if (top == LB_ERR || top == 0) return;
  RECT client{};
  GetClientRect(window_, &client);
  const LRESULT rowHeight = SendMessageW(window_, LB_GETITEMHEIGHT, 0, 0);
  if (rowHeight == LB_ERR || rowHeight <= 0) return;
  // Counts whole rows only, and at least one. A client height of 200 with rows of 16 gives 12;
  // with 50 lines the last useful top is 38, so a list whose top is 45 is scrolled back to 38.
  const std::int32_t rows = std::max<std::int32_t>(1, client.bottom / static_cast<int>(rowHeight));
  const std::int32_t lastTop = std::max<std::int32_t>(0, listCount() - rows);
  if (top > lastTop) SendMessageW(window_, LB_SETTOPINDEX, static_cast<WPARAM>(lastTop), 0);
}

void Win32ListBox::clear() {
  // Dropped before the batch is shown, so no time goes into selecting a line that is about to be
  // deleted.
  pendingSelection_ = kNone;
  showBatch();
  SendMessageW(window_, LB_RESETCONTENT, 0, 0);
  lines_.clear();
  reserved_ = 0;
  newIndex_ = -1;
}

std::int32_t Win32ListBox::listIndex() const {
  // A pending -1 is a real answer, "no selection", which is why kNone is -2.
  if (pendingSelection_ != kNone) return pendingSelection_;
  const LRESULT index = SendMessageW(window_, LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<std::int32_t>(index);
}

void Win32ListBox::setListIndex(std::int32_t index) {
  // An index outside the list clears the selection instead of failing.
  const std::int32_t target = index >= 0 && index < listCount() ? index : -1;
  if (inBatch_) {
    // Drawn with the batch; LB_SETCURSEL would scroll and paint the list every line.
    pendingSelection_ = target;
  } else {
    selectInList(target);
  }
  // LB_SETCURSEL tells nobody: the change is told here, as a click's would be.
  if (onSelectionChange) onSelectionChange();
}

void Win32ListBox::selectInList(std::int32_t index) {
  SendMessageW(window_, LB_SETCURSEL, index, 0);
}

std::int32_t Win32ListBox::itemData(std::int32_t index) const {
  const LRESULT data = SendMessageW(window_, LB_GETITEMDATA, index, 0);
  return data == LB_ERR ? 0 : static_cast<std::int32_t>(data);
}

void Win32ListBox::setItemData(std::int32_t index, std::int32_t data) {
  SendMessageW(window_, LB_SETITEMDATA, index, static_cast<LPARAM>(data));
}

// A `dc` passed in must already have the list's font selected. With null, the method borrows one,
// selects the font and undoes both before it returns.
std::int32_t Win32ListBox::measure(const std::u16string& shown, HDC dc) const {
  const bool own = dc == nullptr;
  HGDIOBJ before = nullptr;
  if (own) {
    dc = GetDC(window_);
    before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0)));
  }
  SIZE size{};
  GetTextExtentPoint32W(dc, asWide(shown), static_cast<int>(shown.size()), &size);
  if (own) {
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
  }
  return size.cx;
}

std::int32_t Win32ListBox::textWidthTwips(const std::u16string& text) const {
  return measure(withVisibleControls(text), nullptr) * twips_.perPixel();
}

std::int32_t Win32ListBox::widestTextTwips() const {
  std::int32_t widest = 0;
  for (const Line& line : lines_) widest = std::max(widest, line.width);
  // A widest line of 300 pixels at 96 DPI, 15 twips each, gives 4500; an empty list gives 0.
  return widest * twips_.perPixel();
}

void Win32ListBox::setHorizontalExtent(std::int32_t pixels) {
  showBatch();
  SendMessageW(window_, LB_SETHORIZONTALEXTENT, pixels, 0);
  // A horizontal bar that comes takes the bottom row's room without scrolling: selecting the
  // line again brings it back into sight.
  const LRESULT selected = SendMessageW(window_, LB_GETCURSEL, 0, 0);
  if (selected != LB_ERR) SendMessageW(window_, LB_SETCURSEL, selected, 0);
}

std::int32_t Win32ListBox::width() const { return twips_.fromPixels(outerPixels(window_).cx); }

std::int32_t Win32ListBox::height() const { return twips_.fromPixels(outerPixels(window_).cy); }

void Win32ListBox::setSize(std::int32_t width, std::int32_t height) {
  resizeTo(window_, twips_.toPixels(width), twips_.toPixels(height));
}

std::u16string Win32TextBox::text() const { return windowText(window_); }

void Win32TextBox::setText(const std::u16string& text) { SetWindowTextW(window_, asWide(text)); }

int Win32CheckBox::value() const {
  return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void Win32CheckBox::setValue(int value) {
  // BM_SETCHECK sends no click notification, so the parent hears nothing of a change made here.
  SendMessageW(window_, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::u16string Win32Label::caption() const { return windowText(window_); }

void Win32Label::setCaption(const std::u16string& caption) {
  SetWindowTextW(window_, asWide(caption));
}

std::u16string Win32Window::title() const { return windowText(window_); }

void Win32Window::setTitle(const std::u16string& title) { SetWindowTextW(window_, asWide(title)); }

std::int32_t Win32Window::outerWidth() const { return twips_.fromPixels(outerPixels(window_).cx); }

std::int32_t Win32Window::outerHeight() const { return twips_.fromPixels(outerPixels(window_).cy); }

void Win32Window::setOuterSize(std::int32_t width, std::int32_t height) {
  resizeTo(window_, twips_.toPixels(width), twips_.toPixels(height));
}

}  // namespace twinnow
