#include "clock/widgets/f_paneldialog.h"

#include <QPainter>

namespace kw {

namespace {
constexpr int kTileWidth = 400, kTileHeight = 200;
}  // namespace

void TPanelDialog::SetPanelPicture(const QPixmap& panel) {
  panel_ = panel;
  update();
}

void TPanelDialog::paintEvent(QPaintEvent* event) {
  if (!panel_.isNull()) {
    QPainter painter(this);
    for (int i = 0; i < tiles_; ++i)
      painter.drawPixmap(QPoint(0, i * kTileHeight), panel_, QRect(0, 0, kTileWidth, kTileHeight));
  }
  QDialog::paintEvent(event);
}

}  // namespace kw
