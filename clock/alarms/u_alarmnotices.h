// The announcements' balloons. An alarm's, a pre-notice's, a chaos boundary's and a maintenance
// alert's are critical and silent (the clock plays its own sound). An alarm, a pre-notice or a
// chaos boundary shown as a desktop notification carries two buttons: "了解" stops its sound
// and closes it, "5分後に再通知" announces it again five real minutes later, once per press. A
// notice the user closes stops its sound as well.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "clock/alarms/u_alarmcheck.h"
#include "common/datetime.h"
#include "platform/balloons.h"

namespace kw {

class TAlarmNotices {
 public:
  // now: the clock's time; stopSound stops whatever plays.
  TAlarmNotices(Balloons& balloons, std::function<TDateTime()> now, std::function<void()> stopSound);

  // A sound of an announcement started; play starts it again.
  void SoundStarted(std::function<void()> play);
  // An announcement's balloon. An alarm's carries the two buttons and belongs to the sound
  // started last.
  void Show(BalloonKind kind, const std::string& title, const std::string& text, BalloonUse use);
  // Announces again what was put off and is due now; once per second. One due a minute or
  // more ago (the computer slept) is dropped: nothing is announced late.
  void CheckSnoozes();

  static constexpr const char* kAcknowledge = "acknowledge";
  static constexpr const char* kSnooze = "snooze";
  static constexpr int64_t kSnoozeMs = 5 * 60000;
  static constexpr int kTimeoutMs = 10000;

 private:
  struct Announcement {
    BalloonKind kind = BalloonKind::Information;
    std::string title, text;
    std::function<void()> play;  // its sound, empty when none started with it
    uint64_t sound = 0;          // which start of a sound it belongs to
  };
  void Notify(Announcement a, bool trayInstead);
  void Acted(uint32_t id, const std::string& action);
  void Closed(uint32_t id, NoticeClosed reason);
  // Stops the announcement's sound when no other sound started since.
  void StopSoundOf(const Announcement& a);

  Balloons& balloons_;
  std::function<TDateTime()> now_;
  std::function<void()> stopSound_;
  std::function<void()> lastPlay_;
  uint64_t soundStarts_ = 0;
  std::map<uint32_t, Announcement> shown_;  // actionable notices on screen, by id
  std::vector<std::pair<TDateTime, Announcement>> snoozed_;  // when each is due
};

}  // namespace kw
