/*
 * Finds the letter a caption marks with "&" and moves the focus round the buttons that share it.
 * One pass over the children collects the sharers, and a second one starts at the focus to pick
 * the next.
 */
#include "ui/win32/access_keys.h"

#include <vector>

#include "ui/win32/win32_text.h"

namespace twinnow {

namespace {

// CharUpperW converts a single character when the pointer's value is that character, and returns
// it the same way.
char16_t upper(char16_t key) {
  return static_cast<char16_t>(
      reinterpret_cast<std::uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(key))));
}

}  // namespace

char16_t accessKey(const std::u16string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return upper(caption[i + 1]);
    // Skips the pair, so "A&&B&C" gives C and not B.
    ++i;
  }
  return 0;
}

bool moveAmongSharedAccessKey(HWND dialog, char16_t key) {
  const char16_t wanted = upper(key);
  std::vector<HWND> sharing;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
    if ((SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) == 0) continue;
    if (accessKey(windowText(child)) == wanted) sharing.push_back(child);
  }
  if (sharing.size() < 2) return false;
  // The next one after the focus in the children's order, round to the first.
  HWND focus = GetFocus();
  // Stays the choice when nothing has the focus or no sharer follows the focused control.
  HWND next = sharing.front();
  bool afterFocus = false;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr && focus != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == focus) {
      afterFocus = true;
      continue;
    }
    if (!afterFocus) continue;
    bool shares = false;
    for (HWND candidate : sharing) shares = shares || candidate == child;
    if (shares) {
      next = child;
      break;
    }
  }
  // TRUE says that wParam is the window to focus, not a direction.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
  return true;
}

}  // namespace twinnow
