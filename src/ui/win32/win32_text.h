#ifndef TWINNOW_UI_WIN32_WIN32_TEXT_H_
#define TWINNOW_UI_WIN32_WIN32_TEXT_H_

#include <windows.h>

#include <string>

namespace twinnow {

// wchar_t is a UTF-16 code unit on Windows: the texts pass to the wide routines as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* asWide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string fromWide(const wchar_t* text) {
  return text == nullptr ? std::u16string()
                         : std::u16string(reinterpret_cast<const char16_t*>(text));
}

// A window's text (a caption, an edit field's contents).
std::u16string windowText(HWND window);

}  // namespace twinnow

#endif  // TWINNOW_UI_WIN32_WIN32_TEXT_H_
