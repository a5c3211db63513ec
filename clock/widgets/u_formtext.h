// Labels of the clock's dialogs that are laid out by hand.
#pragma once

#include <QLabel>

#include "clock/widgets/u_qtext.h"

namespace kw {

// A label showing text at (x, y), w x h, in parent.
inline QLabel* PlacedLabel(QWidget* parent, const char* text, int x, int y, int w, int h) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(x, y, w, h);
  return label;
}

}  // namespace kw
