/*
 * Shows notices through a desktop notification server, falling back to tray balloons. Summaries of
 * notices the server accepted are remembered by id, at most kMostRemembered, so server callbacks
 * reach onClick, onAction or onClosed only for those notices. Each kind of failure to show is
 * logged once.
 */
#include "platform/balloons.h"

#include "common/log_sink.h"

namespace kw {
namespace {

// Notices the server never reported closed (it went away meanwhile) are forgotten beyond this.
constexpr size_t kMostRemembered = 64;

}  // namespace

Balloons::Balloons(Tray& tray, DesktopNotifications& server, std::function<bool()> trayAvailable, LogSink& log)
    : tray_(tray), server_(server), trayAvailable_(std::move(trayAvailable)), log_(log) {
  // Ids not remembered, such as other notices or ones dropped for space, are ignored.
  server_.onAction = [this](uint32_t id, const std::string& action) {
    const auto it = titles_.find(id);
    if (it == titles_.end()) return;
    if (action == kDefaultAction) {
      if (onClick) onClick(it->second);
    } else if (onAction) {
      onAction(id, action);
    }
  };
  server_.onClosed = [this](uint32_t id, NoticeClosed reason) {
    // erase returns 0 for unknown ids, so onClosed fires at most once per notice.
    if (titles_.erase(id) && onClosed) onClosed(id, reason);
  };
}

void Balloons::ShowBalloon(BalloonKind kind, std::string_view title, std::string_view text, int timeoutMs) {
  DesktopNotice notice;
  notice.summary = title;
  notice.body = text;
  notice.timeoutMs = timeoutMs;
  Show(kind, notice);
}

uint32_t Balloons::Show(BalloonKind kind, const DesktopNotice& notice, bool trayInstead) {
  if (server_.Available()) {
    DesktopNotice withClick = notice;
    // The default action comes first, labeled "開く"; titles_ keeps the original summary.
    withClick.actions.insert(withClick.actions.begin(), {kDefaultAction, "開く"});
    if (const uint32_t id = server_.Notify(withClick)) {
      // Full: the entry at begin() is dropped to make room.
      if (titles_.size() >= kMostRemembered) titles_.erase(titles_.begin());
      titles_[id] = notice.summary;
      return id;
    }
    // A refused notice falls through to the tray when trayInstead allows.
    if (!serverFailureReported_) {
      log_.WriteLog(">The notification server did not take a notice; balloons go to the tray\r");
      serverFailureReported_ = true;
    }
  } else if (!trayInstead) {
    // No server and no tray fallback: nothing is shown or logged.
    return 0;
  } else if (!nowhereReported_ && !(trayAvailable_ && trayAvailable_())) {
    log_.WriteLog(">Balloons cannot be shown: there is no notification server on the session bus and no tray\r");
    nowhereReported_ = true;
  }
  if (trayInstead) tray_.ShowBalloon(kind, notice.summary, notice.body, notice.timeoutMs);
  return 0;
}

void Balloons::Close(uint32_t id) {
  // Only ids this object remembers are closed on the server.
  if (titles_.count(id)) server_.Close(id);
}

}  // namespace kw
