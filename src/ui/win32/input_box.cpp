/*
 * Runs a modal dialog that asks for a text. showInputBox keeps an InputBoxState on its stack and
 * passes its address through DialogBoxParamW; the dialog procedure stores that address in the
 * dialog and writes the answer through it on OK.
 */
#include "ui/win32/input_box.h"

#include "ui/win32/resource_ids.h"
#include "ui/win32/win32_text.h"

namespace twinnow {

namespace {

// The pointers borrow the caller's strings, which outlive the box because DialogBoxParamW returns
// only after it has closed.
struct InputBoxState {
  const std::u16string* prompt;
  const std::u16string* title;
  std::u16string answer;
};

INT_PTR CALLBACK inputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it, and messages such as WM_SETFONT come earlier, so other
  // cases must not count on it.
  auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<InputBoxState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, asWide(*state->title));
      SetDlgItemTextW(dialog, IDC_INPUT_PROMPT, asWide(*state->prompt));
      // The focus goes to the answer field (the resource lists it first in Tab order).
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        state->answer = windowText(GetDlgItem(dialog, IDC_INPUT_ANSWER));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

std::u16string showInputBox(HWND owner, const std::u16string& prompt, const std::u16string& title) {
  InputBoxState state{&prompt, &title, {}};
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_INPUT_BOX),
                                         owner, inputBoxProc, reinterpret_cast<LPARAM>(&state));
  // A box that could not be created also ends here with the empty text.
  return result == IDOK ? state.answer : std::u16string();
}

}  // namespace twinnow
