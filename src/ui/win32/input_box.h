#ifndef TWINNOW_UI_WIN32_INPUT_BOX_H_
#define TWINNOW_UI_WIN32_INPUT_BOX_H_

#include <windows.h>

#include <string>

namespace twinnow {

// A modal box of its own (the resource IDD_INPUT_BOX): the prompt of several lines, an empty
// answer field, OK and Cancel. The typed text on OK, the empty text on Cancel.
std::u16string showInputBox(HWND owner, const std::u16string& prompt, const std::u16string& title);

}  // namespace twinnow

#endif  // TWINNOW_UI_WIN32_INPUT_BOX_H_
