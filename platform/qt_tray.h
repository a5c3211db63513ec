// The tray on Qt's system tray icon. Without a tray host everything quietly does nothing.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <deque>
#include <string>

#include "platform/tray.h"

class QSystemTrayIcon;

namespace kw {

class QtTray : public QObject, public Tray {
  Q_OBJECT
 public:
  explicit QtTray(const QIcon& icon, QObject* parent = nullptr);
  ~QtTray() override;

  void SetTip(std::string_view tip) override;
  void SetVisible(bool visible) override;
  void ShowBalloon(BalloonKind kind, std::string_view title, std::string_view text,
                   int timeoutMs) override;

  QString LastBalloonTitle() const { return lastBalloonTitle_; }

  // How long a notice that was held back while the icon was hidden stays before the next held
  // one replaces it.
  static constexpr int kHeldNoticeMs = 5000;
  // Until the last notice held back comes on screen (0 when none waits).
  int MsUntilLastHeldShows() const { return static_cast<int>(held_.size()) * kHeldNoticeMs; }

 signals:
  // Left or right click on the icon.
  void clicked();
  // A click on the latest balloon, with its title.
  void balloonClicked(const QString& title);

 private:
  // Makes the icon when a tray is there; false without one.
  bool EnsureIcon();

  QIcon iconImage_;
  QSystemTrayIcon* icon_ = nullptr;
  QString tip_;
  bool visible_ = false;
  QString lastBalloonTitle_;
  // Shows the first notice held back, and the next one after it has had its time.
  void ShowNextHeld();

  // The balloons asked for while the icon was hidden, in order: shown one after another once
  // it shows, so none replaces another unseen.
  struct Pending {
    BalloonKind kind;
    std::string title, text;
    int timeoutMs;
  };
  std::deque<Pending> held_;
};

}  // namespace kw
