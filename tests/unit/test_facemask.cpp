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

}  // namespace
}  // namespace kw
