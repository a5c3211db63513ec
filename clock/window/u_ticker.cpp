/*
 * Drives the clock's periodic work: DrawTimerTimer does the per-tick duties through duties_, and
 * SecondPass runs once whenever the second changes. After a jump of 60 seconds or more, the tray
 * is re-registered. Until SettleUntil, auto sync, radio checks and status polling are held back.
 */
#include "clock/window/u_ticker.h"

#include <algorithm>
#include <cstdlib>

#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_appinfos.h"
#include "common/tick_path.h"

namespace kw {

KW_TICK_PATH void TTicker::DrawTimerTimer(TDateTime now, TDateTime pcNow) {
  // A clock set back lands before the stretch and runs in full.
  const int64_t nowMs = ToMs(now);
  // Ticks inside the quiet stretch set by the last pass return at once, as do re-entrant calls
  // while running_ is set.
  if (quiet_.Covers(nowMs)) return;
  if (running_) return;
  running_ = true;
  // Reset clears running_ on every way out of the function, exceptions included.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};

  const int32_t maintenance = duties_.MaintenanceState();
  duties_.RefreshFace();

  // A resume from standby or a jump of the clock.
  if (std::llabs(ToMs(now) - ToMs(LastTickTime)) / 1000 >= 60) {
    duties_.ReRegisterTray();
    SettleUntil = FromMs(ToMs(now) + kResumeSettleMs);
  }
  LastTickTime = now;

  if (DecodeDateTime(LastSecondPass).second != DecodeDateTime(now).second)
    SecondPass(now, pcNow, maintenance);

  duties_.ReassertTopmost();
  duties_.FadeStep();
  if (maintenance != LastMaintenanceState) duties_.MaintenanceAlert(LastMaintenanceState, maintenance);
  LastMaintenanceState = maintenance;

  // The next second's pass starts on its first millisecond.
  const int64_t nextSecondMs = (nowMs - ((nowMs % 1000) + 1000) % 1000) + 1000;
  // E.g. nowMs 12,345,678 gives nextSecondMs 12,346,000; the double modulo keeps negative times
  // right, so -1,500 gives -1,000.
  quiet_ = {nowMs, std::min(nextSecondMs, duties_.QuietUntilMs(nowMs))};
}

KW_TICK_PATH void TTicker::SecondPass(TDateTime now, TDateTime pcNow, int32_t maintenance) {
  // The date is stamped even with AlarmSW off, so land deadlines are checked at most once per
  // calendar date.
  if (DateOf(LandCheckTime) != DateOf(now)) {
    if (settings_.AlarmSW) duties_.CheckLandDeadlines();
    LandCheckTime = now;
  }
  LastSecondPass = now;
  const bool settling = ToMs(now) < ToMs(SettleUntil);

  // AutoInterval counts minutes: with 30, a silent sync runs once more than 1800 seconds have
  // passed since LastSyncTime.
  if (!settling && settings_.AutoSync &&
      UnixSeconds(now) - UnixSeconds(settings_.LastSyncTime) > settings_.AutoInterval * 60LL)
    duties_.OrvSync(true);

  if (!settling && std::llabs(UnixSeconds(now) - UnixSeconds(RadioCheckTime)) > duties_.RadioCheckIntervalSeconds()) {
    duties_.UpdateRadioMenu();
    RadioCheckTime = LastSecondPass;
  }

  duties_.CheckAlarms();
  duties_.CheckChaosAlarms();

  const DateTimeParts pc = DecodeDateTime(pcNow);
  // Status is polled once a minute, when the PC clock's second equals StatusPollSecond.
  if (!settling && pc.second == StatusPollSecond) PollServersStatus(pc.minute, maintenance);
}

void TTicker::PollServersStatus(int minute, int32_t maintenance) {
  const TServersStatus& status = duties_.ServersStatus();
  const bool even = minute % 2 == 0;
  // With no valid status, fetch on even minutes; with any server down, on even minutes; with all
  // up, every tenth minute along with the config files; with no servers listed, on even minutes,
  // or every fifth minute during maintenance.
  if (!status.Valid) {
    if (even) duties_.FetchServersStatus();
  } else if (status.Count > 0) {
    bool anyDown = false;
    for (int32_t i = 0; i < status.Count && !anyDown; ++i) anyDown = duties_.IsServerDown(i);
    if (anyDown) {
      if (even) duties_.FetchServersStatus();
    } else if (minute % 10 == 0) {
      duties_.FetchServersStatus();
      duties_.UpdateConfigFiles();
    }
  } else if (maintenance == 0 ? even : minute % 5 == 0) {
    duties_.FetchServersStatus();
  }
}

}  // namespace kw
