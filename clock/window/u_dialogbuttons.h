// The button row that closes the clock's dialogs.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace kw {

// Makes the default button okText ("OKBtn", accepts) and "キャンセル" ("CancelBtn", rejects)
// for dialog, and returns them right-aligned in a row for its layout.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel,
                         const QString& okText = QStringLiteral("OK"));

}  // namespace kw
