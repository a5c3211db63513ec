// A dialog with the skin's panel picture behind its controls.
#pragma once

#include <QDialog>
#include <QPixmap>

namespace kw {

class TPanelDialog : public QDialog {
 public:
  // tiles: how many copies of the picture lie one under the other (tall dialogs take two).
  TPanelDialog(QWidget* parent, const QPixmap& panel, int tiles = 1)
      : QDialog(parent), panel_(panel), tiles_(tiles) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap panel_;
  int tiles_;
};

}  // namespace kw
