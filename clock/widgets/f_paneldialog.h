// A dialog with the skin's panel picture behind its controls.
#pragma once

#include <QDialog>
#include <QPixmap>

namespace kw {

class TPanelDialog : public QDialog {
 public:
  // The picture lies in 400 x 200 tiles, one under the other: tall dialogs take two or three.
  // Window-modal to its parent (see u_windowmodal.h).
  explicit TPanelDialog(QWidget* parent, const QPixmap& panel = {}, int tiles = 1);

  // The skin's panel picture; a null picture leaves the dialog's own background.
  void SetPanelPicture(const QPixmap& panel);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap panel_;
  int tiles_;
};

}  // namespace kw
