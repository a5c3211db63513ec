// Helpers for the tests of the 32-bit bitmaps: pixels as Qt's 32-bit format holds them, and
// bitmaps filled with one pixel.
#pragma once

#include <cstdint>

#include "clock/face/abitmap.h"

namespace kw::test {

// A pixel with its red, green and blue and the fourth byte Qt keeps at 0xFF.
inline uint32_t Px(int r, int g, int b, int fourth = 0xFF) {
  return static_cast<uint32_t>(fourth) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

inline TABitmap Filled(int w, int h, uint32_t px) {
  TABitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = px;
  return b;
}

}  // namespace kw::test
