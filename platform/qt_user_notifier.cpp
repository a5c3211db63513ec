#include "platform/qt_user_notifier.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/qt_text.h"

namespace kw {

namespace {

// Shows the box; the button the user pressed.
QMessageBox::StandardButton Show(QWidget* parent, std::string_view text, NoticeKind kind,
                                 QMessageBox::StandardButtons buttons) {
  const QString body = QtLineEnds(text);

  QMessageBox::Icon icon = QMessageBox::Information;
  switch (kind) {
    case NoticeKind::Information: icon = QMessageBox::Information; break;
    case NoticeKind::Warning: icon = QMessageBox::Warning; break;
    case NoticeKind::Error: icon = QMessageBox::Critical; break;
    case NoticeKind::Confirmation: icon = QMessageBox::Question; break;
  }
  // Over the dialog that is open, if one is, else over the window it belongs to; modal to that
  // window, so the program's other windows (an alarm's popup) still take clicks. Without a
  // window, modal to the whole program.
  if (parent)
    if (QWidget* dialog = QApplication::activeModalWidget()) parent = dialog;
  QMessageBox box(icon, QStringLiteral("Kronwel"), body, buttons, parent);
  if (parent) box.setWindowModality(Qt::WindowModal);
  // Plain text: a message that happens to contain "<" must not turn into markup.
  box.setTextFormat(Qt::PlainText);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtUserNotifier::ShowMessage(std::string_view text, NoticeKind kind) {
  Show(parent_, text, kind, QMessageBox::Ok);
}

bool QtUserNotifier::Ask(std::string_view text, NoticeKind kind, QuestionButtons buttons) {
  const bool yesNo = buttons == QuestionButtons::YesNo;
  const auto answer = Show(parent_, text, kind,
                           yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok | QMessageBox::Cancel);
  return answer == (yesNo ? QMessageBox::Yes : QMessageBox::Ok);
}

}  // namespace kw
