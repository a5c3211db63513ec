// The texts and decisions of the clock's start-up: the greeting by hour, the comparison with
// the latest released version, and where the automatic synchronisation starts from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "clock/update/u_autoupdate.h"  // kUpdateSensorTitle: the balloon its click acts on
#include "common/datetime.h"

namespace kw {

class LogSink;
class Tray;
struct TUpgradeInfo;

// The greeting for an hour of the local clock (0..23).
std::string GreetingForHour(int hour);

// Compares the program's version with the latest released one, logs the result and, when a
// newer version exists, shows the update balloon. Says nothing when nothing was fetched.
// Returns true when the balloon was shown.
bool StartupVersionCheck(const TUpgradeInfo& latest, std::string_view ownVersion, LogSink& log,
                         Tray& tray);

// Where LastSyncTime starts when the clock does not synchronise at start: now minus
// AutoInterval as a time of day, so that the automatic synchronisation is due at once.
TDateTime StartupLastSyncTime(TDateTime now, int32_t autoInterval);

}  // namespace kw
