// Where the clock's windows go: snapping to the work area's edges.
#include "clock/widgets/u_windowplace.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(WindowPlace, SnapsToTheWorkAreaEdgesWithinTenPixels) {
  const QRect area(0, 22, 1280, 778);  // a panel of 22 pixels at the top
  const struct {
    QPoint at;
    QPoint snapped;
  } cases[] = {
      {{500, 300}, {500, 300}},    // far from every edge
      {{7, 300}, {0, 300}},        // left edge 7 pixels in
      {{-10, 300}, {0, 300}},      // 10 pixels out
      {{-11, 300}, {-11, 300}},    // 11 pixels out: left alone
      {{886, 300}, {880, 300}},    // right edge (400 wide) 6 pixels short
      {{500, 30}, {500, 22}},      // under the panel
      {{500, 752}, {500, 760}},    // bottom edge (40 high) 8 pixels short
      {{4, 26}, {0, 22}},          // a corner
  };
  for (const auto& c : cases)
    EXPECT_EQ(SnapToWorkArea(QRect(c.at, QSize(400, 40)), area), c.snapped) << c.at.x() << "," << c.at.y();
  // A window as wide as the area near both edges lies on the left one.
  EXPECT_EQ(SnapToWorkArea(QRect(3, 300, 1282, 40), area), QPoint(0, 300));
}

}  // namespace
}  // namespace kw
