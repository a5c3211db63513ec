/*
 * Tiles the panel picture downward from the top-left, tiles_ times, beneath whatever QDialog then
 * paints; a null picture draws nothing.
 */
#include "clock/window/f_paneldialog.h"

#include <QPainter>

namespace kw {

void TPanelDialog::paintEvent(QPaintEvent* event) {
  if (!panel_.isNull()) {
    QPainter painter(this);
    for (int i = 0; i < tiles_; ++i) painter.drawPixmap(0, i * panel_.height(), panel_);
  }
  QDialog::paintEvent(event);
}

}  // namespace kw
