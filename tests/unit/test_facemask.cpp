#include "clock/face/u_facemask.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace kw {
namespace {

constexpr QRgb kKey = qRgb(1, 1, 255);

QImage Whole(const QImage& buffer) { return buffer.createMaskFromColor(kKey, Qt::MaskInColor); }

// The kept mask is the whole image's after any run of redraws that each name what they changed.
TEST(FaceMask, RedrawnAreasKeepTheMaskWhole) {
  QRandomGenerator random(7);
  QImage buffer(37, 9, QImage::Format_RGB32);  // rows that end inside a byte
  const auto paint = [&](const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        buffer.setPixel(x, y, random.bounded(3) == 0 ? kKey : qRgb(1, 1, 254));
  };
  paint(buffer.rect());
  QImage mask;
  EXPECT_TRUE(UpdateFaceMask(buffer, QRect(0, 0, 5, 5), mask));  // no mask yet: all of it
  EXPECT_EQ(mask, Whole(buffer));
  for (int round = 0; round < 200; ++round) {
    const QRect area(random.bounded(-3, 37), random.bounded(-3, 9), random.bounded(1, 20), random.bounded(1, 6));
    const QImage before = mask;
    paint(area & buffer.rect());
    EXPECT_EQ(UpdateFaceMask(buffer, area, mask), before != Whole(buffer)) << round;
    ASSERT_EQ(mask, Whole(buffer)) << round;
  }
}

TEST(FaceMask, SameShapeAgainChangesNothing) {
  QImage buffer(20, 4, QImage::Format_RGB32);
  buffer.fill(qRgb(9, 9, 9));
  buffer.setPixel(3, 1, kKey);
  QImage mask;
  ASSERT_TRUE(UpdateFaceMask(buffer, {}, mask));
  const uchar* bits = mask.constBits();
  buffer.setPixel(5, 2, qRgb(200, 0, 0));  // new colours, the same cut-outs
  EXPECT_FALSE(UpdateFaceMask(buffer, QRect(4, 0, 4, 4), mask));
  EXPECT_FALSE(UpdateFaceMask(buffer, {}, mask));
  EXPECT_EQ(mask.constBits(), bits);  // not even copied
}

TEST(FaceMask, ANewSizeOrAnEmptyFaceMakesItWhole) {
  QImage buffer(10, 3, QImage::Format_RGB32);
  buffer.fill(kKey);
  QImage mask;
  UpdateFaceMask(buffer, {}, mask);
  buffer = QImage(12, 3, QImage::Format_RGB32);
  buffer.fill(qRgb(0, 0, 0));
  EXPECT_TRUE(UpdateFaceMask(buffer, QRect(0, 0, 1, 1), mask));  // the rectangle does not limit it
  EXPECT_EQ(mask, Whole(buffer));
  EXPECT_TRUE(UpdateFaceMask(QImage(), {}, mask));
  ASSERT_EQ(mask.size(), QSize(1, 1));
  EXPECT_EQ(mask.pixelIndex(0, 0), 1);  // cut out
}

// The shown region pixel by pixel, against the one made from whole bytes: faces with see-through
// corners, rows wholly shown or cut out, repeated rows that make bands, rows ending inside a byte.
TEST(FaceMask, TheRegionShowsEveryPixelThatIsNotCutOut) {
  QRandomGenerator random(11);
  for (const QSize size : {QSize(37, 9), QSize(80, 40), QSize(8, 3), QSize(1, 1)}) {
    for (int round = 0; round < 20; ++round) {
      QImage buffer(size, QImage::Format_RGB32);
      for (int y = 0; y < size.height(); ++y) {
        const int kind = random.bounded(4);  // shown, cut out, mixed, as the row above
        for (int x = 0; x < size.width(); ++x) {
          const bool key = kind == 0 ? false : kind == 1 ? true : kind == 2 || y == 0 ? random.bounded(2) == 0
                                                                                     : buffer.pixel(x, y - 1) == kKey;
          buffer.setPixel(x, y, key ? kKey : qRgb(200, 180, 150));
        }
      }
      const QImage mask = Whole(buffer);
      QRegion expected;
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
          if (buffer.pixel(x, y) != kKey) expected |= QRect(x, y, 1, 1);
      const QRegion region = FaceRegion(mask);  // its bands may be cut otherwise: the same pixels
      ASSERT_TRUE(region.xored(expected).isEmpty()) << size.width() << "x" << size.height() << " round " << round;
      ASSERT_EQ(region.boundingRect(), expected.boundingRect());
    }
  }
}

}  // namespace
}  // namespace kw
