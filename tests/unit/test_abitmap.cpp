// The 32-bit bitmap: the keyed copy with its clipping, and finding what a redraw changed.
#include "clock/face/abitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/bitmap_support.h"

namespace kw {
namespace {

using test::Filled;
using test::Px;

// Source pixel (x, y) holds the colour (x, y, 7), so a copied pixel tells where it came from.
TABitmap Numbered(int w, int h) {
  TABitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = Px(x, y, 7, 0x12);
  return b;
}

TEST(CopyRectKeyed, LeavesOutKeyPixelsWhateverTheirFourthByte) {
  TABitmap src(3, 1);
  src.ScanLine(0)[0] = Px(1, 1, 255, 0x00);
  src.ScanLine(0)[1] = Px(1, 1, 255, 0x7F);
  src.ScanLine(0)[2] = Px(1, 1, 254, 0x00);  // one step off the key: copied
  TABitmap dest = Filled(3, 1, Px(9, 9, 9));
  src.CopyRectKeyed(0, 0, 3, 1, 0, 0, dest, kKeyColor);
  EXPECT_EQ(dest.ScanLine(0)[0], Px(9, 9, 9));
  EXPECT_EQ(dest.ScanLine(0)[1], Px(9, 9, 9));
  // A written pixel is opaque in Qt's 32-bit format, whatever the source's fourth byte.
  EXPECT_EQ(dest.ScanLine(0)[2], Px(1, 1, 254, 0xFF));
}

TEST(CopyRectKeyed, ClipsAgainstTheDestination) {
  struct Case {
    int destX, destY, width, height, srcX, srcY;
    int firstDestX, firstDestY, firstSrcX, firstSrcY, columns, rows;
  } cases[] = {
      {-3, 0, 10, 2, 0, 0, 0, 0, 3, 0, 7, 2},  // left edge: 7 columns from source column 3
      {0, -1, 2, 3, 1, 0, 0, 0, 1, 1, 2, 2},   // top edge
      {15, 5, 10, 10, 0, 0, 15, 5, 0, 0, 5, 3},  // right and bottom edges cut
      {2, 1, 4, 2, 5, 6, 2, 1, 5, 6, 4, 2},    // inside
  };
  for (const Case& c : cases) {
    const TABitmap src = Numbered(20, 12);
    TABitmap dest = Filled(20, 8, Px(200, 200, 200));
    src.CopyRectKeyed(c.destX, c.destY, c.width, c.height, c.srcX, c.srcY, dest, kKeyColor);
    int written = 0;
    for (int y = 0; y < dest.Height(); ++y)
      for (int x = 0; x < dest.Width(); ++x)
        if (dest.ScanLine(y)[x] != Px(200, 200, 200)) ++written;
    EXPECT_EQ(written, c.columns * c.rows) << c.destX << "," << c.destY;
    EXPECT_EQ(dest.ScanLine(c.firstDestY)[c.firstDestX], Px(c.firstSrcX, c.firstSrcY, 7)) << c.destX;
  }
}

TEST(CopyRectKeyed, NothingHappensOutsideOrWithEmptyBitmaps) {
  const TABitmap src = Numbered(4, 4);
  TABitmap dest = Filled(4, 4, Px(200, 200, 200));
  src.CopyRectKeyed(-4, 0, 4, 4, 0, 0, dest, kKeyColor);
  src.CopyRectKeyed(0, 4, 4, 4, 0, 0, dest, kKeyColor);
  src.CopyRectKeyed(4, 0, 4, 4, 0, 0, dest, kKeyColor);
  TABitmap empty;
  empty.CopyRectKeyed(0, 0, 4, 4, 0, 0, dest, kKeyColor);
  src.CopyRectKeyed(0, 0, 4, 4, 0, 0, empty, kKeyColor);
  // A source rectangle reaching past the source is cut too (nothing read outside it).
  src.CopyRectKeyed(0, 0, 4, 4, 2, 2, dest, kKeyColor);
  EXPECT_EQ(dest.ScanLine(0)[0], Px(2, 2, 7));
  EXPECT_EQ(dest.ScanLine(0)[2], Px(200, 200, 200));
}

// A copy of an area, then the smallest rectangle of it that changed since, in the bitmap's
// coordinates; the area is clipped to the bitmap.
TEST(ChangedSince, BoundsThePixelsThatChanged) {
  struct Case {
    QRect area;
    std::vector<QPoint> changed;
    QRect expected;
  };
  const std::vector<Case> cases = {
      {{2, 1, 5, 4}, {}, {}},
      {{2, 1, 5, 4}, {{3, 2}}, {3, 2, 1, 1}},
      {{2, 1, 5, 4}, {{6, 1}, {2, 4}, {4, 3}}, {2, 1, 5, 4}},
      {{2, 1, 5, 4}, {{5, 2}, {3, 3}}, {3, 2, 3, 2}},
      {{2, 1, 5, 4}, {{0, 0}, {7, 5}}, {}},  // outside the area
      {{6, 4, 5, 5}, {{7, 5}}, {7, 5, 1, 1}},  // the area reaches past the bitmap's corner
  };
  for (const Case& c : cases) {
    TABitmap b = Numbered(8, 6), copy;
    CopyArea(b, c.area, copy);
    for (const QPoint& p : c.changed) b.ScanLine(p.y())[p.x()] = Px(255, 255, 255);
    EXPECT_EQ(ChangedSince(copy, b, c.area), c.expected) << c.area.x() << "," << c.area.y();
  }
}

}  // namespace
}  // namespace kw
