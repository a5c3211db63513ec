// Brings one of the clock's windows to the user.
#pragma once

#include <QWidget>

namespace kw {

// Shows the window, raises it above the others and gives it the focus.
inline void BringToFront(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace kw
