/*
 * Gives the program its message boxes, dialogs, event processing, timer and executable details
 * through Win32. Texts go in as UTF-16 and come back the same way, and a dialog that is cancelled
 * or fails yields an empty string. The boxes and dialogs hang on owner_, which doEvents also
 * passes to dispatchMessage, so keys behave the same there as in the main loop. DPI, timer
 * frequency and version numbers are read once, in the constructor.
 */
#include "ui/win32/win32_services.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "ui/long_lines.h"
#include "ui/win32/access_keys.h"
#include "ui/win32/input_box.h"
#include "ui/win32/win32_text.h"

namespace twinnow {

namespace {

// The dialogs' buffers, in characters.
constexpr std::size_t kPathBuffer = 260;

// `text` followed by NULs up to the buffer's size; cut to leave room for one NUL.
std::vector<wchar_t> pathBuffer(const std::u16string& text) {
  std::vector<wchar_t> buffer(kPathBuffer, L'\0');
  // At most 259 characters are copied: a text of 300 loses its last 41, and the final NUL stays.
  const std::size_t length = text.size() < kPathBuffer ? text.size() : kPathBuffer - 1;
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<wchar_t>(text[i]);
  return buffer;
}

// The widest a message box's line may be, in pixels at 96 dots per inch; never more than half
// the screen.
constexpr int kMessageWidth = 480;

// `text` with its overlong lines broken for a message box: the box breaks lines at blanks
// itself, but grows as wide as a run without one, past the screen for a long path.
std::u16string fitMessage(const std::u16string& text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // If the font or the screen's context cannot be had, the text is shown unbroken rather than not
  // at all.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return text;
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  if (font == nullptr || dc == nullptr) {
    if (dc != nullptr) ReleaseDC(nullptr, dc);
    if (font != nullptr) DeleteObject(font);
    return text;
  }
  const HGDIOBJ before = SelectObject(dc, font);
  // At 144 DPI the 480 become 720 pixels; on a screen 1280 wide, half of it, 640, is the limit
  // instead.
  int width = MulDiv(kMessageWidth, GetDeviceCaps(dc, LOGPIXELSX), 96);
  const int half = GetSystemMetrics(SM_CXSCREEN) / 2;
  if (half > 0 && width > half) width = half;
  std::u16string fitted = wrapLongLines(text, u"\r\n", width, [dc](std::u16string_view piece) {
    SIZE size{};
    // A piece is a view into the text with no NUL at its end, so its length is passed along.
    GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(piece.data()),
                          static_cast<int>(piece.size()), &size);
    return static_cast<int>(size.cx);
  });
  // The font must be out of the context before DeleteObject, which cannot delete a selected one.
  SelectObject(dc, before);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return fitted;
}

// The version numbers of the running executable's version resource.
void readVersion(int (&version)[3]) {
  // Each early return leaves `version` untouched, so the caller's zeros remain when there is no
  // version resource.
  wchar_t path[MAX_PATH] = {};
  if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) return;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return;
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(path, 0, size, data.data())) return;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
      info == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
    return;
  }
  // Each DWORD packs two numbers: 0x00020005 in the first gives major 2 and minor 5. `info` points
  // into `data`, so the numbers are copied out while that buffer lives.
  version[0] = HIWORD(info->dwFileVersionMS);
  version[1] = LOWORD(info->dwFileVersionMS);
  version[2] = HIWORD(info->dwFileVersionLS);
}

// Shows the save or open dialog with the record filled as the commands ask.
std::u16string fileDialog(HWND owner, const FileDialogRequest& request, bool save) {
  std::vector<wchar_t> file = pathBuffer(request.fileName);
  std::vector<wchar_t> fileTitle(kPathBuffer, L'\0');
  std::vector<wchar_t> folder = pathBuffer(request.initialFolder);
  OPENFILENAMEW record{};
  // The record without the later extension fields.
  record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  record.hwndOwner = owner;
  record.lpstrFilter = asWide(request.filter);
  // This buffer works both ways: it offers the suggested name and receives the chosen path, which
  // is read back below.
  record.lpstrFile = file.data();
  record.nMaxFile = kPathBuffer;
  record.lpstrFileTitle = fileTitle.data();
  record.nMaxFileTitle = kPathBuffer;
  record.lpstrInitialDir = request.initialFolder.empty() ? nullptr : folder.data();
  record.lpstrTitle = request.title.empty() ? nullptr : asWide(request.title);
  record.Flags = request.flags;
  const BOOL chosen = save ? GetSaveFileNameW(&record) : GetOpenFileNameW(&record);
  return chosen ? fromWide(file.data()) : std::u16string();
}

}  // namespace

// Each step may use the message up, and then the later ones must not see it. The shortcut test
// comes before IsDialogMessageW, which would otherwise handle keys such as Tab itself.
// IsDialogMessageW also translates and dispatches what it takes, so dispatching again would
// deliver the message twice. With a null `dialog` only the plain translate and dispatch remain.
void dispatchMessage(HWND dialog, MSG& message) {
  if (dialog != nullptr && message.message == WM_KEYDOWN &&
      (message.hwnd == dialog || IsChild(dialog, message.hwnd)) &&
      SendMessageW(dialog, kShortcutKeyMessage, message.wParam, message.lParam) != 0) {
    return;
  }
  if (dialog != nullptr && message.message == WM_SYSCHAR &&
      (message.hwnd == dialog || IsChild(dialog, message.hwnd)) &&
      moveAmongSharedAccessKey(dialog, static_cast<char16_t>(message.wParam))) {
    return;
  }
  if (dialog != nullptr && IsDialogMessageW(dialog, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

Win32ToolkitServices::Win32ToolkitServices() : twips_(Twips::screen()) {
  QueryPerformanceFrequency(&frequency_);
  readVersion(version_);
}

int Win32ToolkitServices::msgBox(const std::u16string& prompt, int style,
                                 const std::u16string& title) {
  // MessageBoxW would title a box without a caption "Error", so the program's name stands in for
  // an empty title.
  const std::u16string shown = title.empty() ? std::u16string(u"Twinnow") : title;
  const std::u16string text = fitMessage(prompt);
  return MessageBoxW(owner_, asWide(text), asWide(shown), static_cast<UINT>(style));
}

std::u16string Win32ToolkitServices::inputBox(const std::u16string& prompt,
                                              const std::u16string& title) {
  return showInputBox(owner_, prompt, title);
}

std::u16string Win32ToolkitServices::browseForFolder(const std::u16string& title,
                                                     std::uint32_t flags) {
  BROWSEINFOW info{};
  info.hwndOwner = owner_;
  info.lpszTitle = title.empty() ? nullptr : asWide(title);
  info.ulFlags = flags;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return {};
  std::vector<wchar_t> path(kPathBuffer, L'\0');
  const BOOL got = SHGetPathFromIDListW(item, path.data());
  // The item list belongs to the caller and is freed on both outcomes, after the path has been
  // read from it. A chosen item without a file system path gives an empty string.
  CoTaskMemFree(item);
  return got ? fromWide(path.data()) : std::u16string();
}

std::u16string Win32ToolkitServices::getSaveFileName(const FileDialogRequest& request) {
  return fileDialog(owner_, request, true);
}

std::u16string Win32ToolkitServices::getOpenFileName(const FileDialogRequest& request) {
  return fileDialog(owner_, request, false);
}

// Handlers run inside this call, so a caller's state may have changed by the time it returns.
void Win32ToolkitServices::doEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // For the main loop, which ends the program once the handler has returned.
      PostQuitMessage(static_cast<int>(message.wParam));
      // Going on would take the quit message just posted out of the queue again, without end.
      return;
    }
    dispatchMessage(owner_, message);
  }
}

double Win32ToolkitServices::timerSeconds() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // Only differences between two readings mean anything. A count of 25,000,000 at 10,000,000 a
  // second gives 2.5; without a frequency, the system's milliseconds serve.
  return frequency_.QuadPart > 0
             ? static_cast<double>(now.QuadPart) / static_cast<double>(frequency_.QuadPart)
             : static_cast<double>(GetTickCount64()) / 1000.0;
}

std::u16string Win32ToolkitServices::exeName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string name = fromWide(path);
  // The folder is cut off first, so a dot in a folder's name is not taken for the extension's.
  // `C:\Tools.d\app.v2.exe` gives `app.v2`.
  const std::size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.erase(dot);
  return name;
}

std::u16string Win32ToolkitServices::makerUrl() {
  const char* url = TWINNOW_MAKER_URL;
  // Each char becomes one UTF-16 unit, which is right for ASCII text only.
  return std::u16string(url, url + std::char_traits<char>::length(url));
}

}  // namespace twinnow
