#include "ui/win32/win32_services.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/win32_text.h"

namespace twinnow::testing {
namespace {

// Acts on the first box or dialog this thread shows, from a timer that the box's own modal
// loop serves, as a user would.
class WhenShown {
 public:
  // A timer without a window calls tick from whatever message loop this thread runs, so the object
  // must exist before the blocking call. The timer procedure takes no argument of ours, hence the
  // static act_: only one WhenShown may live at a time.
  explicit WhenShown(std::function<void(HWND)> act) {
    act_ = std::move(act);
    timer_ = SetTimer(nullptr, 0, 50, &WhenShown::tick);
  }
  // Also drops an action that never ran, so it cannot fire on a later test's box.
  ~WhenShown() {
    KillTimer(nullptr, timer_);
    act_ = nullptr;
  }
  WhenShown(const WhenShown&) = delete;
  WhenShown& operator=(const WhenShown&) = delete;

 private:
  // Returning TRUE goes on to the next window and FALSE ends the search. A dialog that exists but
  // is still hidden is passed over, and a later tick finds it.
  static BOOL CALLBACK find(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (!IsWindowVisible(window) || std::wstring(name) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &WhenShown::find, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr || !act_) return;
    // The action is taken out before it runs, because the timer goes on ticking while the box
    // closes and must not act twice. A moved-from std::function has no specified content, so it is
    // cleared explicitly.
    auto act = std::move(act_);
    act_ = nullptr;
    act(box);
  }

  static inline std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
};

// Posted rather than sent, so the action returns to the timer callback before the box handles the
// click and closes.
void press(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

std::u16string itemText(HWND box, int item) { return windowText(GetDlgItem(box, item)); }

TEST(Win32ServicesTest, MessageBoxesHaveTheirButtonsAndTitleAndAnswerThePressedOne) {
  struct Case {
    int style;
    std::u16string title;
    int pressed;
    bool yesNo;
    std::u16string shownTitle;
  };
  // title is what is passed in and shownTitle what the box must display; in the second case they
  // differ.
  const Case cases[] = {
      {kMbYesNo | kMbIconQuestion, u"Twinnow v1 - x", IDYES, true, u"Twinnow v1 - x"},
      {kMbYesNo | kMbIconQuestion, u"", IDNO, true, u"Twinnow"},
      {kMbOk | kMbIconError, u"Twinnow", IDOK, false, u"Twinnow"},
  };
  Win32ToolkitServices services;
  for (const Case& c : cases) {
    std::u16string title;
    std::u16string text;
    bool hasYes = false;
    bool hasNo = false;
    // Declared inside the loop, so each one is destroyed before the next sets the shared action.
    WhenShown answer([&](HWND box) {
      title = windowText(box);
      // 0xFFFF is the id under which the box keeps its message text.
      text = itemText(box, 0xFFFF);
      hasYes = GetDlgItem(box, IDYES) != nullptr;
      hasNo = GetDlgItem(box, IDNO) != nullptr;
      press(box, c.pressed);
    });
    EXPECT_EQ(services.msgBox(u"Clear list?", c.style, c.title), c.pressed);
    EXPECT_EQ(title, c.shownTitle);
    EXPECT_EQ(text, u"Clear list?");
    EXPECT_EQ(hasYes, c.yesNo);
    EXPECT_EQ(hasNo, c.yesNo);
  }
}

// A long path or an unbroken run would make the box as wide as itself, past the screen: its
// lines are broken, and only breaks are added.
TEST(Win32ServicesTest, AMessageWithALongLineStaysWithinTheScreen) {
  std::u16string path = u"Z:";
  while (path.size() < 4000) path += u"\\folder-" + std::u16string(60, u'f');
  path += u"\\photo.jpg";
  struct Case {
    const char* name;
    std::u16string prompt;
  };
  const Case cases[] = {
      {"a long path", u"Do you want to wipe this file?\r" + path},
      {"one unbroken run", u"Kept 1 file:\r\n" + std::u16string(3000, u'n')},
      {"a short line", u"Clear list?"},
  };
  Win32ToolkitServices services;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT box{};
    std::u16string text;
    WhenShown answer([&](HWND shown) {
      GetWindowRect(shown, &box);
      text = itemText(shown, 0xFFFF);
      press(shown, IDOK);
    });
    services.msgBox(c.prompt, kMbOk | kMbIconWarning, u"Twinnow");
    EXPECT_GT(box.right - box.left, 0);
    EXPECT_LE(box.right - box.left, GetSystemMetrics(SM_CXSCREEN));
    std::u16string unbroken;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, u"\r\n") == 0 && c.prompt.compare(unbroken.size(), 2, u"\r\n") != 0) {
        ++i;
        continue;
      }
      unbroken += text[i];
    }
    EXPECT_EQ(unbroken, c.prompt);
  }
}

TEST(Win32ServicesTest, InputBoxShowsEveryLineOfThePromptAndAnswersTheTextOrNothing) {
  // Three lines, compared whole below, so a prompt cut after its first line fails.
  const std::u16string prompt = u"* = none or any chars\r\n? = one char\r\n# = one digit";
  struct Case {
    int pressed;
    std::u16string typed;
    std::u16string answer;
  };
  const Case cases[] = {{IDOK, u"*.JPG", u"*.JPG"}, {IDCANCEL, u"*.JPG", u""}, {IDOK, u"", u""}};
  Win32ToolkitServices services;
  for (const Case& c : cases) {
    std::u16string title;
    std::u16string shown;
    std::u16string before;
    WhenShown answer([&](HWND box) {
      title = windowText(box);
      shown = itemText(box, IDC_INPUT_PROMPT);
      // Read before the answer is typed, to show what the field held when the box opened.
      before = itemText(box, IDC_INPUT_ANSWER);
      SetDlgItemTextW(box, IDC_INPUT_ANSWER, asWide(c.typed));
      press(box, c.pressed);
    });
    EXPECT_EQ(services.inputBox(prompt, u"Include filter"), c.answer);
    EXPECT_EQ(title, u"Include filter");
    EXPECT_EQ(shown, prompt);
    EXPECT_EQ(before, u"");
  }
}

TEST(Win32ServicesTest, FileDialogsShowTheirTitleAndNameAndAnswerThePathOrNothing) {
  TempDir dir;
  const std::u16string chosen = (dir.path() / "results.txt").u16string();
  Win32ToolkitServices services;
  FileDialogRequest request;
  request.filter = std::u16string(u"Text Files (*.txt; *.lst; *.log)\0*.TXT;*.LST;*.LOG\0", 50) +
                   std::u16string(u"All Files (*.*)\0*.*\0\0", 22);
  request.flags = 8390658;
  request.fileName = u"twinnow";
  request.title = u"Save folder list...";
  // The same request serves both rounds: the second expects twinnow in the name field although the
  // first typed another path there.
  for (const bool confirm : {true, false}) {
    std::u16string title;
    std::u16string name;
    WhenShown answer([&](HWND dialog) {
      title = windowText(dialog);
      // The name field: a combo box in the newer dialogs, an edit field in the older.
      HWND field = GetDlgItem(dialog, 0x47c);
      if (field == nullptr) field = GetDlgItem(dialog, 0x480);
      name = windowText(field);
      // Typed in the cancelled round too, which shows that Cancel discards the path.
      SetWindowTextW(field, asWide(chosen));
      press(dialog, confirm ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(services.getSaveFileName(request), confirm ? chosen : u"");
    EXPECT_EQ(title, u"Save folder list...");
    EXPECT_EQ(name, u"twinnow");
  }
}

TEST(Win32ServicesTest, BrowseHasItsPathFieldAndAnswersTheChosenFolderOrNothing) {
  OleInitialize(nullptr);
  Win32ToolkitServices services;
  for (const bool confirm : {true, false}) {
    // FindWindowExW looks only at direct children of the dialog, so an edit field nested deeper
    // would not count.
    bool field = false;
    WhenShown answer([&](HWND dialog) {
      // The field for typing a path, which the flags ask for.
      field = FindWindowExW(dialog, nullptr, L"Edit", nullptr) != nullptr;
      press(dialog, confirm ? IDOK : IDCANCEL);
    });
    const std::u16string chosen = services.browseForFolder(u"", 81);
    EXPECT_TRUE(field);
    if (confirm) {
      // The folder the browse starts at, whole and with nothing after it.
      EXPECT_FALSE(chosen.empty());
      EXPECT_EQ(chosen.find(u'\0'), std::u16string::npos);
      EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(chosen)));
    } else {
      EXPECT_EQ(chosen, u"");
    }
  }
  // Balances the OleInitialize above; the checks in the loop are EXPECTs, which do not leave the
  // function early.
  OleUninitialize();
}

TEST(Win32ServicesTest, TheVersionAndNameAreTheExecutables) {
  Win32ToolkitServices services;
  const std::string version = std::to_string(services.versionMajor()) + "." +
                              std::to_string(services.versionMinor()) + "." +
                              std::to_string(services.versionRevision());
  EXPECT_EQ(version, TWINNOW_VERSION);
  EXPECT_EQ(services.exeName(), u"ui_win32_tests");
  const std::string url = TWINNOW_MAKER_URL;
  // Widens one char at a time, which is right only for an ASCII address.
  EXPECT_EQ(services.makerUrl(), std::u16string(url.begin(), url.end()));
  HDC screen = GetDC(nullptr);
  // An inch has 1440 twips, so 96 dots per inch give 15. The division is whole: 168 dots give 8,
  // not 8.57.
  EXPECT_EQ(services.twipsPerPixelX(), 1440 / GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  const double before = services.timerSeconds();
  // Gives a coarse clock time to move on, since the next check wants a strictly later time.
  Sleep(20);
  EXPECT_GT(services.timerSeconds(), before);
}

}  // namespace
}  // namespace twinnow::testing
