/*
 * Turns the clock's announcements into balloons and tracks the actionable ones by notice id until
 * they are acknowledged, snoozed or closed. Each sound start is counted, and an announcement
 * remembers the count at its start. Stopping its sound is skipped once a later sound has begun.
 * Snoozed announcements wait in a due-time list that CheckSnoozes replays with their sound.
 */
#include "clock/alarms/u_alarmnotices.h"

#include "common/tick_path.h"

namespace kw {
namespace {

// A snooze due this long ago was slept through.
constexpr int64_t kStaleMs = 60000;

// An announcement's notice: shown over a full-screen game, silent.
DesktopNotice CriticalNotice(const std::string& title, const std::string& text) {
  DesktopNotice n;
  n.summary = title;
  n.body = text;
  n.timeoutMs = TAlarmNotices::kTimeoutMs;
  n.urgency = NoticeUrgency::Critical;
  n.suppressSound = true;
  return n;
}

}  // namespace

TAlarmNotices::TAlarmNotices(Balloons& balloons, std::function<TDateTime()> now, std::function<void()> stopSound)
    : balloons_(balloons), now_(std::move(now)), stopSound_(std::move(stopSound)) {
  // Button presses and closes of every balloon are routed here and matched against shown_ by id.
  balloons_.onAction = [this](uint32_t id, const std::string& action) { Acted(id, action); };
  balloons_.onClosed = [this](uint32_t id, NoticeClosed reason) { Closed(id, reason); };
}

void TAlarmNotices::SoundStarted(std::function<void()> play) {
  lastPlay_ = std::move(play);
  ++soundStarts_;
}

void TAlarmNotices::Show(BalloonKind kind, const std::string& title, const std::string& text, BalloonUse use) {
  if (use == BalloonUse::Report) {
    balloons_.ShowBalloon(kind, title, text, kTimeoutMs);
  } else if (use == BalloonUse::Maintenance) {
    balloons_.Show(kind, CriticalNotice(title, text));
  } else {
    // Only the beside-popup use passes trayInstead as false. The announcement takes the most
    // recent sound and its start count.
    Notify({kind, title, text, lastPlay_, soundStarts_}, use != BalloonUse::AlarmBesidePopup);
  }
}

void TAlarmNotices::Notify(Announcement a, bool trayInstead) {
  DesktopNotice notice = CriticalNotice(a.title, a.text);
  notice.actions = {{kAcknowledge, "了解"}, {kSnooze, "5分後に再通知"}};
  const uint32_t id = balloons_.Show(a.kind, notice, trayInstead);
  // An id of 0 is not tracked, so that notice's buttons and close have no effect here.
  if (id != 0) shown_[id] = std::move(a);
}

void TAlarmNotices::StopSoundOf(const Announcement& a) {
  if (a.play && a.sound == soundStarts_ && stopSound_) stopSound_();
}

void TAlarmNotices::Acted(uint32_t id, const std::string& action) {
  const auto it = shown_.find(id);
  if (it == shown_.end() || (action != kAcknowledge && action != kSnooze)) return;
  Announcement a = std::move(it->second);
  shown_.erase(it);
  StopSoundOf(a);
  balloons_.Close(id);
  // Each press schedules one replay five real minutes after the clock's current time.
  if (action == kSnooze) snoozed_.emplace_back(FromMs(ToMs(now_()) + kSnoozeMs), std::move(a));
}

void TAlarmNotices::Closed(uint32_t id, NoticeClosed reason) {
  const auto it = shown_.find(id);
  if (it == shown_.end()) return;
  // Only a user dismissal stops the sound; other close reasons just forget the notice.
  if (reason == NoticeClosed::Dismissed) StopSoundOf(it->second);
  shown_.erase(it);
}

KW_TICK_PATH void TAlarmNotices::CheckSnoozes() {
  const int64_t now = ToMs(now_());
  std::vector<Announcement> due;
  std::erase_if(snoozed_, [&](auto& s) {
    const int64_t at = ToMs(s.first);
    if (at > now) return false;
    // A snooze due at 10:00:00 is replayed at 10:00:30 but dropped at 10:01:00, since 60000 is not
    // below kStaleMs. Either way it leaves the list.
    if (now - at < kStaleMs) due.push_back(std::move(s.second));
    return true;
  });
  for (Announcement& a : due) {
    if (a.play) {
      a.play();
      SoundStarted(a.play);
      // The replayed sound is a new start, so the new notice owns it and a later "了解" can stop it.
      a.sound = soundStarts_;
    }
    Notify(std::move(a), true);
  }
}

}  // namespace kw
