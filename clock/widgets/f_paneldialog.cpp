/*
 * A dialog that paints the panel picture in stacked 400 x 200 tiles under its controls,
 * window-modal to its parent.
 */
#include "clock/widgets/f_paneldialog.h"

#include <QPainter>

#include "clock/widgets/u_windowmodal.h"

namespace kw {

namespace {
constexpr int kTileWidth = 400, kTileHeight = 200;
}  // namespace

TPanelDialog::TPanelDialog(QWidget* parent, const QPixmap& panel, int tiles)
    : QDialog(parent), panel_(panel), tiles_(tiles) {
  MakeWindowModal(*this);
}

void TPanelDialog::SetPanelPicture(const QPixmap& panel) {
  panel_ = panel;
  update();
}

void TPanelDialog::paintEvent(QPaintEvent* event) {
  if (!panel_.isNull()) {
    QPainter painter(this);
    // Tile i lands at y = i * 200 and repeats the picture's top-left 400 x 200, so three tiles
    // cover 600 pixels.
    for (int i = 0; i < tiles_; ++i)
      painter.drawPixmap(QPoint(0, i * kTileHeight), panel_, QRect(0, 0, kTileWidth, kTileHeight));
  }
  QDialog::paintEvent(event);
}

}  // namespace kw
