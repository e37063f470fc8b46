// Times a run of the Win32 window (driven without a person, under Wine or on Windows) over the
// given folders: from the Run press until the window is idle again. With --cancel-at S, Cancel
// is pressed S seconds into the run from another thread, as a user's click arrives (posted to
// the button, for the window's next event round), and the time from the press until the window
// is idle is the cancel latency.
//
// With --list-cap N the result list holds up to N lines instead of 32767, to time the window at
// the scanner's full output.
//
// With --wipe, "wipe duplicates" is pressed after the run and its confirmation answered Yes;
// wipe_seconds is the time from the press until the window is idle again.
//
// Usage: win32_window_run [--cancel-at S] [--list-cap N] [--wipe] FOLDER ...
// Prints: seconds=... lines=... [cancel_ms=...] [wipe_seconds=... lines_after_wipe=...]
// status=<the end text>
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/platform.h"
#include "ui/win32/main_frame.h"
#include "ui/win32/win32_services.h"
#include "ui/win32/win32_text.h"
#include "util/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  std::optional<double> cancelAt;
  std::optional<int> listCap;
  bool wipe = false;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cancel-at") == 0 && i + 1 < argc) {
      cancelAt = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--wipe") == 0) {
      wipe = true;
    } else if (std::strcmp(argv[i], "--list-cap") == 0 && i + 1 < argc) {
      listCap = std::atoi(argv[++i]);
    } else {
      folders.emplace_back(argv[i]);
    }
  }
  if (folders.empty()) {
    std::fprintf(stderr,
                 "usage: win32_window_run [--cancel-at S] [--list-cap N] [--wipe] FOLDER ...\n");
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  OleInitialize(nullptr);
  twinnow::Win32ToolkitServices services;
  twinnow::MainFrame frame(services, twinnow::systemPlatform(), false);
  if (!frame.load()) return 1;
  services.setOwner(frame.handle());
  frame.show(SW_SHOWNORMAL);
  services.doEvents();
  for (const std::string& folder : folders) {
    SetWindowTextW(frame.control("txDir"), twinnow::asWide(twinnow::u16(folder)));
    SendMessageW(frame.control("btDirAdd"), BM_CLICK, 0, 0);
  }
  if (listCap) frame.window().state().lListCap = *listCap;
  HWND cancel = frame.control("btCancel");
  const twinnow::ListBox& output = frame.window().liOutput();

  const Clock::time_point start = Clock::now();
  std::atomic<bool> ended{false};
  Clock::time_point pressed;
  bool didPress = false;
  std::thread presser;
  if (cancelAt) {
    presser = std::thread([&] {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(*cancelAt));
      // A disabled button takes no click: a press after the run is no press.
      if (ended || !IsWindowEnabled(cancel)) return;
      pressed = Clock::now();
      didPress = true;
      PostMessageW(cancel, BM_CLICK, 0, 0);
    });
  }
  SendMessageW(frame.control("btRun"), BM_CLICK, 0, 0);
  const Clock::time_point end = Clock::now();
  ended = true;
  if (presser.joinable()) presser.join();
  services.doEvents();

  std::printf("seconds=%.3f lines=%d", secondsBetween(start, end), output.listCount());
  if (didPress) std::printf(" cancel_ms=%.1f", 1000 * secondsBetween(pressed, end));
  if (wipe) {
    // The confirmation is answered from another thread as soon as it is up.
    std::atomic<bool> answered{false};
    const DWORD self = GetCurrentProcessId();
    std::thread answer([&] {
      while (!answered) {
        HWND box = FindWindowW(L"#32770", nullptr);
        DWORD owner = 0;
        if (box != nullptr) GetWindowThreadProcessId(box, &owner);
        if (owner == self) {
          PostMessageW(box, WM_COMMAND, IDYES, 0);
          answered = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const Clock::time_point wipeStart = Clock::now();
    SendMessageW(frame.control("btWipeIdent"), BM_CLICK, 0, 0);
    const Clock::time_point wipeEnd = Clock::now();
    answered = true;
    answer.join();
    services.doEvents();
    std::printf(" wipe_seconds=%.3f lines_after_wipe=%d", secondsBetween(wipeStart, wipeEnd),
                output.listCount());
  }
  const std::u16string status = twinnow::windowText(frame.control("txDir"));
  std::printf(" status=%s\n", twinnow::utf16ToUtf8(status).c_str());
  OleUninitialize();
  return 0;
}
