/*
 * Builds OK and cancel buttons wired to accept and reject; OkCancelRow reuses MakeOkCancel and
 * lays the pair out.
 */
#include "clock/widgets/u_dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace kw {

OkCancelButtons MakeOkCancel(QDialog* dialog, const QString& okText) {
  auto* ok = new QPushButton(okText, dialog);
  ok->setObjectName(QStringLiteral("OKBtn"));
  // The default button takes Enter in the dialog.
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), dialog);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return {ok, cancel};
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, const QString& okText) {
  const OkCancelButtons buttons = MakeOkCancel(dialog, okText);
  ok = buttons.ok;
  cancel = buttons.cancel;
  // The row is made without a parent and belongs to whatever layout the caller adds it to; the
  // stretch pushes both buttons to the right.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace kw
