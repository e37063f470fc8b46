#include "ui/win32/win32_controls.h"

#include "ui/win32/win32_text.h"

namespace twinnow {

namespace {

// Outer size of a window in pixels.
SIZE outerPixels(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void resizeTo(HWND window, int width, int height) {
  SetWindowPos(window, nullptr, 0, 0, width < 0 ? 0 : width, height < 0 ? 0 : height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

std::int32_t Win32ListBox::listCount() const {
  return static_cast<std::int32_t>(SendMessageW(window_, LB_GETCOUNT, 0, 0));
}

std::u16string Win32ListBox::text(std::int32_t index) const {
  const LRESULT length = SendMessageW(window_, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LRESULT got =
      SendMessageW(window_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
  return text;
}

void Win32ListBox::setText(std::int32_t index, const std::u16string& text) {
  if (index < 0 || index >= listCount()) return;
  // A list box has no replace: insert the new line before the old one and drop the old, keeping
  // its data and the selection.
  const LRESULT data = SendMessageW(window_, LB_GETITEMDATA, index, 0);
  const bool selected = listIndex() == index;
  SendMessageW(window_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(asWide(text)));
  SendMessageW(window_, LB_DELETESTRING, index + 1, 0);
  SendMessageW(window_, LB_SETITEMDATA, index, data);
  if (selected) SendMessageW(window_, LB_SETCURSEL, index, 0);
}

void Win32ListBox::addItem(const std::u16string& text) {
  const LRESULT at = SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(asWide(text)));
  if (at == LB_ERR || at == LB_ERRSPACE) return;
  SendMessageW(window_, LB_SETITEMDATA, at, 0);
  newIndex_ = static_cast<std::int32_t>(at);
}

void Win32ListBox::removeItem(std::int32_t index) {
  // Removing a line is no selection change; a removed selected line leaves none.
  if (SendMessageW(window_, LB_DELETESTRING, index, 0) == LB_ERR) return;
  if (newIndex_ >= listCount()) newIndex_ = listCount() - 1;
}

void Win32ListBox::clear() {
  SendMessageW(window_, LB_RESETCONTENT, 0, 0);
  newIndex_ = -1;
}

std::int32_t Win32ListBox::listIndex() const {
  const LRESULT index = SendMessageW(window_, LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<std::int32_t>(index);
}

void Win32ListBox::setListIndex(std::int32_t index) {
  // LB_SETCURSEL tells nobody: the change is told here, as a click's would be.
  SendMessageW(window_, LB_SETCURSEL, index >= 0 && index < listCount() ? index : -1, 0);
  if (onSelectionChange) onSelectionChange();
}

std::int32_t Win32ListBox::itemData(std::int32_t index) const {
  const LRESULT data = SendMessageW(window_, LB_GETITEMDATA, index, 0);
  return data == LB_ERR ? 0 : static_cast<std::int32_t>(data);
}

void Win32ListBox::setItemData(std::int32_t index, std::int32_t data) {
  SendMessageW(window_, LB_SETITEMDATA, index, static_cast<LPARAM>(data));
}

std::int32_t Win32ListBox::textWidthTwips(const std::u16string& text) const {
  HDC dc = GetDC(window_);
  const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0));
  const HGDIOBJ before = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32W(dc, asWide(text), static_cast<int>(text.size()), &size);
  if (before != nullptr) SelectObject(dc, before);
  ReleaseDC(window_, dc);
  return size.cx * twips_.perPixel();
}

void Win32ListBox::setHorizontalExtent(std::int32_t pixels) {
  SendMessageW(window_, LB_SETHORIZONTALEXTENT, pixels, 0);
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
