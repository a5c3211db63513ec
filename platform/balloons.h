// Where the program's balloons go: to the desktop's notification server when one is on the
// session bus (GNOME and many Wayland desktops have no tray), else to the tray icon's balloon.
// With neither, the log says once that balloons cannot be shown.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/desktop_notifications.h"
#include "platform/tray.h"

namespace kw {

class LogSink;

class Balloons final : public Tray {
 public:
  // trayAvailable: whether a tray host is there to show the tray's balloons.
  Balloons(Tray& tray, DesktopNotifications& server, std::function<bool()> trayAvailable, LogSink& log);

  void SetTip(std::string_view tip) override { tray_.SetTip(tip); }
  void SetVisible(bool visible) override { tray_.SetVisible(visible); }
  // A notice of normal urgency.
  void ShowBalloon(BalloonKind kind, std::string_view title, std::string_view text, int timeoutMs) override;
  // The notice as given (its summary is the title a click reports). Its id at the server, or
  // 0 when it went to the tray instead, without its urgency and actions (or, without
  // trayInstead, nowhere).
  uint32_t Show(BalloonKind kind, const DesktopNotice& notice, bool trayInstead = true);
  void Close(uint32_t id);

  // A click on a notice, with its title: what a click on the tray's balloon reports.
  std::function<void(const std::string& title)> onClick;
  // Another action of one of our notices, and one of our notices gone.
  std::function<void(uint32_t id, const std::string& action)> onAction;
  std::function<void(uint32_t id, NoticeClosed reason)> onClosed;

 private:
  Tray& tray_;
  DesktopNotifications& server_;
  std::function<bool()> trayAvailable_;
  LogSink& log_;
  bool nowhereReported_ = false;
  bool serverFailureReported_ = false;
  std::map<uint32_t, std::string> titles_;  // our notices on screen
};

}  // namespace kw
