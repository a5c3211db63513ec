/*
 * Converts the real-time dialog's choices into times using millisecond arithmetic on TDateTime. A
 * preset adds whole minutes, a picked time is moved onto today or tomorrow, and a pick is allowed
 * only inside one game week ahead.
 */
#include "clock/tools/u_realtoorv.h"

#include <cmath>

namespace kw {

namespace {
constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kGameWeekRealMs = 36288000;
}  // namespace

TDateTime RealToOrvPresetTime(TDateTime now, int preset) {
  const int minutes = preset >= 0 && preset < kRealToOrvPresets ? kRealToOrvPresetMinutes[preset] : 0;
  const int64_t ms = ToMs(now) + minutes * kMsPerMinute;
  // This truncates to the minute: 10:03:27.450 with preset 3 gives 10:06:27.450, which becomes
  // 10:06:00.000.
  return FromMs(ms - ms % kMsPerMinute);
}

int RealToOrvDayIndex(TDateTime picked, TDateTime now) { return DateOf(picked) == DateOf(now) ? 0 : 1; }

TDateTime RealToOrvOnDay(TDateTime picked, TDateTime now, int day) {
  return FromMs(ToMs(DateOf(now) + (day == 1 ? 1 : 0)) + MsOfDay(picked));
}

bool RealToOrvAllowed(TDateTime picked, TDateTime now) {
  const int64_t ahead = ToMs(picked) - ToMs(now);
  return ahead >= 0 && ahead < kGameWeekRealMs;
}

}  // namespace kw
