// What the real-time dialog decides without a window: the presets, the day of a picked time,
// and whether the picked time can be converted.
#pragma once

#include "common/datetime.h"

namespace kw {

constexpr int kRealToOrvPresets = 9;
// "直接指定する" (now), then about 3, 5, 10, 15, 20, 30, 45 minutes and one hour from now.
constexpr int kRealToOrvPresetMinutes[kRealToOrvPresets] = {0, 3, 5, 10, 15, 20, 30, 45, 60};

// The time a preset picks: now plus its minutes, seconds dropped. An unknown preset counts as 0.
TDateTime RealToOrvPresetTime(TDateTime now, int preset);
// 0 when the picked date is today's, else 1 (tomorrow).
int RealToOrvDayIndex(TDateTime picked, TDateTime now);
// The picked time of day on today (day 0) or tomorrow (day 1).
TDateTime RealToOrvOnDay(TDateTime picked, TDateTime now, int day);
// A picked time can be converted when it is not before now and less than one game week (10 h
// 4 min 48 s of real time) ahead.
bool RealToOrvAllowed(TDateTime picked, TDateTime now);

}  // namespace kw
