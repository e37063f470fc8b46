#include "ui/win32/main_frame.h"

#include <commctrl.h>

#include <span>
#include <string>

#include "ui/main_controls.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/win32_services.h"
#include "ui/win32/win32_text.h"
#include "util/utf8.h"

namespace twinnow {

namespace {

constexpr wchar_t kFrameClass[] = L"TwinnowMain";
// Child control ids: kFirstId + the control's place in Tab order.
constexpr int kFirstId = 1000;

// WS_CLIPCHILDREN keeps the frame from painting its background over the controls, which would
// flicker.
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// A class name can be registered only once for an instance, so a second frame reuses the first
// one's class. The class starts with DefWindowProcW, and the constructor swaps in windowProc for
// its own window.
void registerFrameClass(HINSTANCE instance) {
  WNDCLASSEXW frameClass{};
  if (GetClassInfoExW(instance, kFrameClass, &frameClass)) return;
  frameClass.cbSize = sizeof(frameClass);
  frameClass.lpfnWndProc = DefWindowProcW;
  frameClass.hInstance = instance;
  frameClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TWINNOW));
  frameClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TWINNOW),
                                                     IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), 0));
  frameClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // Windows takes a system colour in place of a brush as its index plus one.
  frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frameClass.lpszClassName = kFrameClass;
  RegisterClassExW(&frameClass);
}

// The classic 8-point dialog font, in which the layout's sizes were made.
HFONT createFont(const Twips& twips, bool bold) {
  // The size is in hundredths of a point, 7200 to the inch: at 96 dpi, 825 * 96 / 7200 gives 11
  // pixels. The minus sign asks for that as the character height, without the internal leading.
  return CreateFontW(-MulDiv(825, twips.dpi(), 7200), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                     FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

}  // namespace

MainFrame::MainFrame(ToolkitServices& services, Platform& platform, bool endsProgram)
    : twips_(Twips::screen()), endsProgram_(endsProgram) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  registerFrameClass(instance);
  const TwipsRect& client = kMainFormRect;
  RECT outer{twips_.toPixels(client.left), twips_.toPixels(client.top),
             twips_.toPixels(client.left + client.width),
             twips_.toPixels(client.top + client.height)};
  // Until here the rectangle is the client area; this adds the borders and the title bar, so the
  // layout keeps its full room.
  AdjustWindowRectEx(&outer, kFrameStyle, FALSE, 0);
  frame_ = CreateWindowExW(0, kFrameClass, L"Twinnow", kFrameStyle, outer.left, outer.top,
                           outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                           instance, nullptr);
  font_ = createFont(twips_, false);
  boldFont_ = createFont(twips_, true);
  fmMain_ = std::make_unique<Win32Window>(frame_, twips_);
  createControls();
  FormControls controls;
  controls.fmMain = fmMain_.get();
  // These are plain pointers in row order; controls_ keeps the ownership.
  for (const auto& control : controls_) controls.controls.push_back(control.get());
  window_ = std::make_unique<MainWindow>(controls, services, platform);

  // Messages reach the frame only now that everything they need is there.
  SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Set after the user data, so windowProc finds its frame from its first message on.
  SetWindowLongPtrW(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainFrame::windowProc));
}

// The window goes before the fonts because its controls still use them. frame_ is already null if
// the user closed the window or load() failed.
MainFrame::~MainFrame() {
  if (frame_ != nullptr) DestroyWindow(frame_);
  if (font_ != nullptr) DeleteObject(font_);
  if (boldFont_ != nullptr) DeleteObject(boldFont_);
}

void MainFrame::createControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::span<const ControlRow> rows = mainControls();
  // Created in Tab order: the order of the children is the order Tab walks.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ControlRow& row = rows[i];
    // Push buttons and check boxes share this class and differ only in style.
    const wchar_t* className = WC_BUTTONW;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    DWORD exStyle = 0;
    switch (row.kind) {
      case ControlKind::kListBox:
        className = WC_LISTBOXW;
        style |= WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kTextBox:
        className = WC_EDITW;
        style |= ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kButton:
        style |= BS_PUSHBUTTON;
        break;
      case ControlKind::kCheckBox:
        style |= BS_AUTOCHECKBOX;
        break;
      case ControlKind::kLabel:
        className = WC_STATICW;
        // Replaces the style instead of adding to it, so that labels drop WS_TABSTOP. SS_NOPREFIX
        // shows an "&" as it stands.
        style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
        break;
    }
    const std::u16string caption = u16(std::string(row.caption));
    // For a child window the menu argument carries its id: row 3 gets 1003.
    HWND child = CreateWindowExW(
        exStyle, className, asWide(caption), style, twips_.toPixels(row.rect.left),
        twips_.toPixels(row.rect.top), twips_.toPixels(row.rect.width),
        twips_.toPixels(row.rect.height), frame_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + static_cast<int>(i))), instance,
        nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(row.boldCaption ? boldFont_ : font_),
                 FALSE);
    if (row.kind == ControlKind::kCheckBox && row.checked != 0) {
      SendMessageW(child, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (row.enabled == Enabled::kBusy) EnableWindow(child, FALSE);
    children_.push_back(child);
    switch (row.kind) {
      case ControlKind::kListBox: {
        auto list = std::make_unique<Win32ListBox>(child, twips_);
        // Leads to the same click as LBN_SELCHANGE in onCommand. Windows sends that notice for the
        // user's choices, not for a selection set with LB_SETCURSEL.
        if (row.click.command != nullptr)
          list->onSelectionChange = [this, i] { window_->click(i); };
        controls_.push_back(std::move(list));
        break;
      }
      case ControlKind::kTextBox:
        controls_.push_back(std::make_unique<Win32TextBox>(child));
        break;
      case ControlKind::kButton:
        controls_.push_back(std::make_unique<Win32Button>(child));
        break;
      case ControlKind::kCheckBox:
        controls_.push_back(std::make_unique<Win32CheckBox>(child));
        break;
      case ControlKind::kLabel:
        controls_.push_back(std::make_unique<Win32Label>(child));
        break;
    }
  }
}

HWND MainFrame::control(std::string_view name) const { return children_.at(controlIndex(name)); }

bool MainFrame::load() {
  if (!window_->formLoad()) {
    // Destroying the window sends WM_NCDESTROY through handleMessage, which also posts the quit
    // message if this frame ends the program.
    DestroyWindow(frame_);
    frame_ = nullptr;
    return false;
  }
  // From here on WM_SIZE reaches formResize; earlier size messages are dropped because the form
  // has not loaded yet.
  loaded_ = true;
  return true;
}

void MainFrame::show(int how) {
  ShowWindow(frame_, how);
  UpdateWindow(frame_);
  SetFocus(children_.front());
}

void MainFrame::onCommand(int id, int code) {
  const std::span<const ControlRow> rows = mainControls();
  // Ids below kFirstId, such as IDOK and IDCANCEL, belong to no row.
  if (id < kFirstId || id - kFirstId >= static_cast<int>(rows.size())) return;
  const std::size_t index = static_cast<std::size_t>(id - kFirstId);
  const ControlRow& row = rows[index];
  if (row.kind == ControlKind::kListBox) {
    if (code == LBN_SELCHANGE && row.click.command != nullptr) window_->click(index);
    if (code == LBN_DBLCLK && row.doubleClick.command != nullptr) window_->doubleClick(index);
    return;
  }
  // A check box needs nothing here, since BS_AUTOCHECKBOX makes it flip its own mark.
  if (row.kind == ControlKind::kButton && code == BN_CLICKED && row.click.command != nullptr) {
    window_->click(index);
  }
}

LRESULT CALLBACK MainFrame::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* frame = reinterpret_cast<MainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The user data is zero again after WM_NCDESTROY, so a late message does not reach a frame that
  // has let go of its window.
  if (frame == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return frame->handleMessage(message, wParam, lParam);
}

LRESULT MainFrame::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case kShortcutKeyMessage: {
      const ShortcutKey key = wParam == VK_F5       ? ShortcutKey::kF5
                              : wParam == VK_ESCAPE ? ShortcutKey::kEscape
                                                    : ShortcutKey::kNone;
      // A held key clicks once: its repeats are taken and dropped.
      return window_->shortcut(key, (lParam & (1 << 30)) != 0) ? 1 : 0;
    }
    case kShowBatchMessage: {
      const std::size_t index = static_cast<std::size_t>(wParam) - kFirstId;
      if (wParam >= kFirstId && index < controls_.size()) {
        if (auto* list = dynamic_cast<Win32ListBox*>(controls_[index].get())) list->showBatch();
      }
      return 0;
    }
    case WM_SIZE:
      // Minimising and restoring is a resize event too; the handler passes over the first.
      if (loaded_) window_->formResize();
      return 0;
    case WM_ACTIVATE:
      // The focus comes back to where it was when a box or another program took it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        lastFocus_ = GetFocus();
      } else if (lastFocus_ != nullptr && IsChild(frame_, lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_NEXTDLGCTL: {
      // What a dialog's own procedure does for Tab and the access keys (IsDialogMessage asks
      // for it); a frame window must do it itself.
      HWND next = lParam != 0 ? reinterpret_cast<HWND>(wParam)
                              : GetNextDlgTabItem(frame_, GetFocus(), wParam != 0);
      if (next != nullptr) {
        SetFocus(next);
        if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
          SendMessageW(next, EM_SETSEL, 0, -1);
        }
      }
      return 0;
    }
    case WM_CLOSE:
      if (window_->queryClose()) DestroyWindow(frame_);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(frame_, GWLP_USERDATA, 0);
      frame_ = nullptr;
      if (endsProgram_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(frame_, message, wParam, lParam);
}

}  // namespace twinnow
