// Modal dialogs of the clock block the window they belong to (the clock and its other
// dialogs), not the popups, the quest table, the converter or the mini timer, so an alarm can
// be acknowledged while a dialog is open.
#pragma once

#include <QDialog>

namespace kw {

// Call before the dialog is shown. A dialog without a parent stays application-modal.
inline void MakeWindowModal(QDialog& dialog) {
  if (dialog.parentWidget()) dialog.setWindowModality(Qt::WindowModal);
}

}  // namespace kw
