/*
 * Reads a window's text by asking its length, then copying; the copied count decides the result,
 * since the reported length may be too large.
 */
#include "ui/win32/win32_text.h"

#include <vector>

namespace twinnow {

std::u16string windowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
  const int got = GetWindowTextW(window, buffer.data(), length + 1);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()),
                        static_cast<std::size_t>(got > 0 ? got : 0));
}

}  // namespace twinnow
