// Labels of the clock's dialogs that are laid out by hand.
#pragma once

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <QLabel>
#include <QStringList>

#include "platform/qt_text.h"

namespace kw {

// A label showing text at (x, y), w x h, in parent.
inline QLabel* PlacedLabel(QWidget* parent, const char* text, int x, int y, int w, int h) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(x, y, w, h);
  return label;
}

// The font, a pixel smaller at a time (9 pixels at least), in which every text fits width:
// labels placed for the Windows fonts keep to their room with wider ones.
inline QFont FontThatFits(QFont font, const QStringList& texts, int width) {
  if (font.pixelSize() <= 0) font.setPixelSize(QFontInfo(font).pixelSize());
  auto widest = [&] {
    int w = 0;
    for (const QString& t : texts) w = std::max(w, QFontMetrics(font).horizontalAdvance(t));
    return w;
  };
  while (font.pixelSize() > 9 && widest() > width) font.setPixelSize(font.pixelSize() - 1);
  return font;
}

}  // namespace kw
