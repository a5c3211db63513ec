// Texts and labels of the clock's dialogs that are laid out by hand.
#pragma once

#include <QLabel>
#include <QString>

namespace kw {

// The dialogs' texts stand in the sources as UTF-8.
inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A label showing text at (x, y), w x h, in parent.
inline QLabel* PlacedLabel(QWidget* parent, const char* text, int x, int y, int w, int h) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(x, y, w, h);
  return label;
}

}  // namespace kw
