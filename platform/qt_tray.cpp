#include "platform/qt_tray.h"

#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/qt_text.h"

namespace kw {

namespace {

QSystemTrayIcon::MessageIcon MessageIconFor(BalloonKind kind) {
  switch (kind) {
    case BalloonKind::Information: return QSystemTrayIcon::Information;
    case BalloonKind::Warning: return QSystemTrayIcon::Warning;
    case BalloonKind::Error: return QSystemTrayIcon::Critical;
    case BalloonKind::None: break;
  }
  return QSystemTrayIcon::NoIcon;
}

}  // namespace

QtTray::QtTray(const QIcon& icon, QObject* parent) : QObject(parent), iconImage_(icon) {
  EnsureIcon();
}

QtTray::~QtTray() = default;

// The tray host may start after us (a session that starts programs before its panel), so the
// icon is made the first time a tray is there when it is needed.
bool QtTray::EnsureIcon() {
  if (icon_ != nullptr) return true;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  icon_ = new QSystemTrayIcon(iconImage_, this);
  icon_->setToolTip(tip_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) emit clicked();
  });
  connect(icon_, &QSystemTrayIcon::messageClicked, this,
          [this] { emit balloonClicked(lastBalloonTitle_); });
  return true;
}

void QtTray::SetTip(std::string_view tip) {
  tip_ = QtLineEnds(tip);
  if (icon_ != nullptr) icon_->setToolTip(tip_);
}

void QtTray::SetVisible(bool visible) {
  visible_ = visible;
  if (visible ? EnsureIcon() : icon_ != nullptr) icon_->setVisible(visible);
  // Notices given while the icon was still hidden (during start-up) are shown now.
  if (visible) ShowNextHeld();
}

void QtTray::ShowNextHeld() {
  if (held_.empty() || !visible_) return;
  const Pending p = held_.front();
  held_.pop_front();
  ShowBalloon(p.kind, p.title, p.text, p.timeoutMs);
  if (!held_.empty()) QTimer::singleShot(kHeldNoticeMs, this, &QtTray::ShowNextHeld);
}

void QtTray::ShowBalloon(BalloonKind kind, std::string_view title, std::string_view text,
                         int timeoutMs) {
  // Kept as given: a click is reported with the title the program chose.
  lastBalloonTitle_ = Q(title);
  if (!visible_) {
    held_.push_back(Pending{kind, std::string(title), std::string(text), timeoutMs});
    return;
  }
  if (!EnsureIcon()) return;
  if (!icon_->isVisible()) icon_->show();
  icon_->showMessage(QtLineEnds(title), QtLineEnds(text), MessageIconFor(kind), timeoutMs);
}

}  // namespace kw
