// The buttons that close the clock's dialogs.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace kw {

struct OkCancelButtons {
  QPushButton* ok;
  QPushButton* cancel;
};

// Makes the default button okText ("OKBtn", accepts) and "キャンセル" ("CancelBtn", rejects)
// as children of dialog, for dialogs that place their controls by hand.
OkCancelButtons MakeOkCancel(QDialog* dialog, const QString& okText = QStringLiteral("OK"));

// The same buttons, right-aligned in a row for the dialog's layout.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel,
                         const QString& okText = QStringLiteral("OK"));

}  // namespace kw
