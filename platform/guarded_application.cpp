/*
 * Wraps every event delivery so that an exception escaping a handler shows its message in a
 * critical box instead of ending the program; that event then counts as unhandled.
 */
#include "platform/guarded_application.h"

#include <QMessageBox>
#include <exception>

#include "common/tick_path.h"

namespace kw {

KW_TICK_PATH bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Kronwel"), QString::fromUtf8(e.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QStringLiteral("Kronwel"), QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace kw
