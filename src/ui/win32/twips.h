#ifndef TWINNOW_UI_WIN32_TWIPS_H_
#define TWINNOW_UI_WIN32_TWIPS_H_

#include <cstdint>

namespace twinnow {

// Twips (1440 an inch) to the screen's pixels and back, by the screen's dots per inch: 15
// twips a pixel at 96 DPI, 10 at 144.
class Twips {
 public:
  // The screen's horizontal DPI.
  static Twips screen();
  explicit Twips(int dpi) : dpi_(dpi > 0 ? dpi : 96) {}

  int dpi() const { return dpi_; }
  int toPixels(std::int32_t twips) const;
  std::int32_t fromPixels(int pixels) const;
  // Whole twips per pixel, as the extent rule divides by.
  std::int32_t perPixel() const { return 1440 / dpi_; }

 private:
  int dpi_;
};

}  // namespace twinnow

#endif  // TWINNOW_UI_WIN32_TWIPS_H_
