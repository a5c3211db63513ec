// Desktop notifications on QtDBus: the notification server of the session bus, found again
// when it changes owner (a desktop that restarts its shell).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/desktop_notifications.h"

namespace kw {

class DBusNotifications final : public QObject, public DesktopNotifications {
  Q_OBJECT
 public:
  // appName and appIcon (an icon name of the theme) go with every notice; desktopEntry is the
  // desktop file's name without ".desktop".
  DBusNotifications(QString appName, QString appIcon, QString desktopEntry, QObject* parent = nullptr);

  bool Available() override;
  uint32_t Notify(const DesktopNotice& notice) override;
  void Close(uint32_t id) override;

  // Why the last notice was not taken (empty when it was).
  QString LastError() const { return lastError_; }

 private slots:
  void ActionInvoked(uint id, const QString& action);
  void NotificationClosed(uint id, uint reason);

 private:
  bool BodyMarkup();

  QDBusConnection bus_;
  QString appName_, appIcon_, desktopEntry_;
  QString lastError_;
  // A server that did not answer is left alone until the name changes owner.
  bool failed_ = false;
  std::optional<QStringList> capabilities_;
};

}  // namespace kw
