#ifndef TWINNOW_UI_WIN32_ACCESS_KEYS_H_
#define TWINNOW_UI_WIN32_ACCESS_KEYS_H_

#include <windows.h>

#include <string>

namespace twinnow {

// The access key a caption marks with "&", upper-cased; 0 for none ("&&" is a plain "&").
char16_t accessKey(const std::u16string& caption);

// Alt and `key` pressed in `dialog`: when two or more of its enabled buttons share the key, the
// focus moves to the next of them after the focused control, and none is clicked (true). With
// one or none, false: IsDialogMessage clicks the one. Wine would click the first every time.
bool moveAmongSharedAccessKey(HWND dialog, char16_t key);

}  // namespace twinnow

#endif  // TWINNOW_UI_WIN32_ACCESS_KEYS_H_
