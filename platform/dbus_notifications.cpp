/*
 * Sends notices to the session bus's notification server through blocking method calls, and turns
 * its broadcast ActionInvoked and NotificationClosed signals into the onAction and onClosed
 * callbacks. The constructor subscribes to both signals and watches the service name. A change of
 * owner clears the failed flag and the cached capabilities, so a restarted server is asked afresh.
 * Notify marks the server failed when a call yields no id, and Available then answers false until
 * the owner changes.
 */
#include "platform/dbus_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include "platform/qt_text.h"

namespace kw {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Long enough for the bus to start a server on demand; a server that takes longer is left
// alone and the balloons go to the tray.
constexpr int kCallTimeoutMs = 3000;

}  // namespace

DBusNotifications::DBusNotifications(QString appName, QString appIcon, QString desktopEntry, QObject* parent)
    : QObject(parent),
      bus_(QDBusConnection::sessionBus()),
      appName_(std::move(appName)),
      appIcon_(std::move(appIcon)),
      desktopEntry_(std::move(desktopEntry)) {
  // Without a connection no signal is subscribed and no watcher made, and Notify returns 0 at
  // once.
  if (!bus_.isConnected()) return;
  // No sender filter: the server broadcasts these for every program's notices, and they are
  // matched by id to our own.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(ActionInvoked(uint, QString)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(NotificationClosed(uint, uint)));
  auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  // Any owner change resets both, including the server leaving the bus.
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
    failed_ = false;
    capabilities_.reset();
  });
}

bool DBusNotifications::Available() {
  if (!bus_.isConnected() || failed_) return false;
  QDBusConnectionInterface* bus = bus_.interface();
  // A server that is not running yet but is listed as activatable counts too, because the bus
  // starts it on the first call.
  if (bus->isServiceRegistered(kService)) return true;
  const QDBusReply<QStringList> startable = bus->call(QStringLiteral("ListActivatableNames"));
  return startable.isValid() && startable.value().contains(kService);
}

bool DBusNotifications::BodyMarkup() {
  if (!capabilities_) {
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    const QDBusReply<QStringList> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    // A failed or timed-out call caches an empty list, so markup counts as unsupported and is not
    // asked again until the owner changes.
    capabilities_ = reply.isValid() ? reply.value() : QStringList();
  }
  return capabilities_->contains(QStringLiteral("body-markup"));
}

uint32_t DBusNotifications::Notify(const DesktopNotice& notice) {
  if (!bus_.isConnected()) return 0;
  QString body = QtLineEnds(notice.body);
  // A server that reads markup would take "<" or "&" in a caption for a tag.
  if (BodyMarkup()) body = body.toHtmlEscaped();
  QStringList actions;
  for (const auto& [key, label] : notice.actions) actions << Q(key) << Q(label);
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(notice.urgency)));
  if (!desktopEntry_.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), desktopEntry_);
  if (notice.suppressSound) hints.insert(QStringLiteral("suppress-sound"), true);

  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // The arguments follow the order of Notify: app name, 0 as the replaced id (a new notice), icon,
  // summary, body, actions as flat key/label pairs, hints and timeout.
  call << appName_ << 0u << appIcon_ << QtLineEnds(notice.summary) << body << actions << hints
       << static_cast<int32_t>(notice.timeoutMs);
  const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  // A valid reply of 0 is a failure too, since callers read 0 as not taken.
  if (!reply.isValid() || reply.value() == 0) {
    lastError_ = reply.isValid() ? QStringLiteral("the server gave no id") : reply.error().message();
    failed_ = true;
    return 0;
  }
  lastError_.clear();
  return reply.value();
}

void DBusNotifications::Close(uint32_t id) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
  call << id;
  // The message is sent without waiting for a reply.
  bus_.send(call);
}

void DBusNotifications::ActionInvoked(uint id, const QString& action) {
  if (onAction) onAction(id, action.toStdString());
}

void DBusNotifications::NotificationClosed(uint id, uint reason) {
  // Reasons outside 1..4 become Undefined; for example, 7 maps to Undefined.
  if (onClosed) onClosed(id, reason >= 1 && reason <= 4 ? static_cast<NoticeClosed>(reason) : NoticeClosed::Undefined);
}

}  // namespace kw
