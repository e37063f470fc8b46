#ifndef TWINNOW_TESTS_UI_WIN32_FRAME_FIXTURE_H_
#define TWINNOW_TESTS_UI_WIN32_FRAME_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/scripted_services.h"
#include "ui/win32/main_frame.h"
#include "ui/win32/win32_services.h"
#include "ui/win32/win32_text.h"
#include "util/utf8.h"

namespace twinnow::testing {

namespace fs = std::filesystem;

// Scripted boxes and dialogs, real event processing.
class Win32ScriptedServices : public ScriptedServices {
 public:
  void doEvents() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) dispatchMessage(dialog, message);
    ScriptedServices::doEvents();
  }
  HWND dialog = nullptr;
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.dialog = frame.handle();
    ASSERT_TRUE(frame.load());
    frame.show(SW_SHOWNORMAL);
    pump();
  }

  HWND w(const char* name) const { return frame.control(name); }
  std::u16string text(const char* name) const { return windowText(w(name)); }
  void setText(const char* name, const std::u16string& value) {
    SetWindowTextW(w(name), asWide(value));
  }
  void click(const char* name) { SendMessageW(w(name), BM_CLICK, 0, 0); }
  bool enabled(const char* name) const { return IsWindowEnabled(w(name)) != FALSE; }
  // The frame's events, without the script's own turn.
  void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      dispatchMessage(frame.handle(), message);
  }
  void addFolder(const fs::path& folder) {
    setText("txDir", folder.u16string());
    click("btDirAdd");
  }
  std::vector<std::u16string> lines() const {
    std::vector<std::u16string> out;
    HWND list = w("liOutput");
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::u16string line(SendMessageW(list, LB_GETTEXTLEN, i, 0) + 1, u'\0');
      line.resize(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data())));
      out.push_back(line);
    }
    return out;
  }
  // A file as the result list shows it: its folder entry was lower-cased when it was added,
  // and the walk joins with "\\".
  static std::u16string shown(fs::path file) {
    std::u16string text = file.make_preferred().u16string();
    for (char16_t& c : text) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    return text;
  }
  static std::u16string line(char16_t marker, const fs::path& file) { return marker + shown(file); }
  // The file the record of result line `row` names, through the line's item data, in plain
  // form (records hold the long-path form).
  std::u16string recordPath(int row) {
    const auto index =
        static_cast<std::size_t>(SendMessageW(w("liOutput"), LB_GETITEMDATA, row, 0));
    const SearchResult& state = frame.window().state().result();
    const FileRecord* record =
        state.record(lines().at(row).front() == u'0' ? RecordKind::kEmpty : RecordKind::kFile,
                     static_cast<std::int32_t>(index));
    if (record == nullptr) return u"(no record " + u16(std::to_string(index)) + u")";
    return frame.window().fs().rules().plainForm(record->path.text());
  }
  int extent(const char* name) const {
    return static_cast<int>(SendMessageW(w(name), LB_GETHORIZONTALEXTENT, 0, 0));
  }
  // A click on line `row` of the result list, as the mouse gives it; `twice` adds the second
  // click of a double-click.
  void clickLine(int row, bool twice) {
    HWND list = w("liOutput");
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    if (twice) {
      SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      SendMessageW(list, WM_LBUTTONUP, 0, at);
    }
  }
  // A rectangle in the frame's client coordinates.
  RECT placeOf(HWND child) const {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, frame.handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  SIZE sizeOf(HWND window) const {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
  }
  // Presses Alt and `key` as the keyboard would, for the frame's message loop.
  void accessKey(char key) {
    // With the focus on no control (a run has disabled them) the window itself gets the keys.
    HWND focus = GetFocus();
    PostMessageW(focus != nullptr ? focus : frame.handle(), WM_SYSCHAR, static_cast<WPARAM>(key),
                 1 << 29);
  }

  TempDir dir;
  Win32ScriptedServices services;
  MainFrame frame{services, systemPlatform(), false};
};

}  // namespace twinnow::testing

#endif  // TWINNOW_TESTS_UI_WIN32_FRAME_FIXTURE_H_
