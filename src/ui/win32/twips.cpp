/*
 * Converts lengths through MulDiv, which rounds to the nearest whole number: 100 twips at 96 DPI
 * give 7 pixels.
 */
#include "ui/win32/twips.h"

#include <windows.h>

namespace twinnow {

Twips Twips::screen() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return Twips(dpi);
}

int Twips::toPixels(std::int32_t twips) const { return MulDiv(twips, dpi_, 1440); }

std::int32_t Twips::fromPixels(int pixels) const { return MulDiv(pixels, 1440, dpi_); }

}  // namespace twinnow
