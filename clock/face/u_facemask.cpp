#include "clock/face/u_facemask.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "clock/face/abitmap.h"

namespace kw {

namespace {

constexpr QRgb kKey = qRgb(RedOf(kKeyColor), GreenOf(kKeyColor), BlueOf(kKeyColor));

// The mask's bits of eight pixels, compared four at a time where the processor has SSE2.
uchar KeyBits(const QRgb* pixels) {
#if defined(__SSE2__)
  const __m128i key = _mm_set1_epi32(static_cast<int>(kKey));
  const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), key);
  const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4)), key);
  return static_cast<uchar>(_mm_movemask_ps(_mm_castsi128_ps(low)) | _mm_movemask_ps(_mm_castsi128_ps(high)) << 4);
#else
  uchar bits = 0;
  for (int k = 0; k < 8; ++k) bits |= static_cast<uchar>((pixels[k] == kKey) << k);
  return bits;
#endif
}

// The first pixel from x on whose bit is set (cut) or clear (shown), or w: a byte at a time.
int NextBit(const uchar* bits, int x, int w, bool set) {
  while (x < w) {
    const auto byte = static_cast<unsigned>(set ? bits[x >> 3] : ~bits[x >> 3] & 0xFFu) >> (x & 7);
    if (byte != 0) return std::min(x + std::countr_zero(byte), w);
    x = (x | 7) + 1;
  }
  return w;
}

}  // namespace

bool UpdateFaceMask(const QImage& buffer, const QRect& changed, QImage& mask) {
  if (buffer.isNull() || buffer.width() == 0 || buffer.height() == 0) {
    QImage key(1, 1, QImage::Format_RGB32);
    key.fill(kKey);
    return UpdateFaceMask(key, {}, mask);
  }
  const QRect whole = buffer.rect();
  if (mask.size() != buffer.size() || changed.isEmpty() || changed.contains(whole)) {
    // Compared byte for byte: QImage compares one-bit images pixel by pixel, which costs more
    // than making the mask. Masks made this way have their padding bits cleared.
    QImage fresh = buffer.createMaskFromColor(kKey, Qt::MaskInColor);
    if (fresh.size() == mask.size() && fresh.format() == mask.format() &&
        std::memcmp(fresh.constBits(), mask.constBits(), static_cast<size_t>(fresh.sizeInBytes())) == 0)
      return false;
    mask = fresh;
    return true;
  }
  // Eight pixels at a time against their byte of the mask; the mask is copied for writing only
  // when a bit differs, as a redraw mostly leaves the shape as it was.
  const QRect area = changed & whole;
  const int x0 = area.left(), x1 = area.right() + 1;
  const qsizetype pixelStride = buffer.bytesPerLine(), bitStride = mask.bytesPerLine();
  const uchar* pixelRows = buffer.constBits();
  const uchar* bitRows = mask.constBits();
  bool any = false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(pixelRows + y * pixelStride);
    const uchar* bits = bitRows + y * bitStride;
    for (int byte = x0 >> 3; byte <= (x1 - 1) >> 3; ++byte) {
      const int from = byte * 8;
      uchar keys = 0, looked = 0xFF;
      if (from >= x0 && from + 8 <= x1) {
        keys = KeyBits(pixels + from);
      } else {
        looked = 0;
        for (int x = std::max(x0, from); x < std::min(x1, from + 8); ++x) {
          const auto bit = static_cast<uchar>(1u << (x & 7));
          looked |= bit;
          if (pixels[x] == kKey) keys |= bit;
        }
      }
      if ((bits[byte] & looked) == keys) continue;
      uchar* row = mask.scanLine(y);  // a copy of its own at the first difference
      row[byte] = static_cast<uchar>((row[byte] & ~looked) | keys);
      bitRows = mask.constBits();
      bits = row;
      any = true;
    }
  }
  return any;
}

QRegion FaceRegion(const QImage& mask) {
  const int w = mask.width();
  std::vector<QRect> rects;
  size_t band = 0;  // where the last band's rectangles begin
  std::vector<std::pair<int, int>> runs, above;  // the row's shown runs [from, to), the band's
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* bits = mask.constScanLine(y);
    runs.clear();
    for (int x = NextBit(bits, 0, w, false); x < w;) {
      const int end = NextBit(bits, x, w, true);
      runs.emplace_back(x, end);
      x = NextBit(bits, end, w, false);
    }
    if (!runs.empty() && runs == above && band < rects.size() && rects[band].bottom() == y - 1) {
      for (size_t i = band; i < rects.size(); ++i) rects[i].setBottom(y);  // the band grows
      continue;
    }
    band = rects.size();
    for (const auto& [left, right] : runs) rects.emplace_back(left, y, right - left, 1);
    above.swap(runs);
  }
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace kw
