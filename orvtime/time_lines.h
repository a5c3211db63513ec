// orvtime's output: one line per server for a shell or a status bar, or one JSON object for
// waybar's custom modules.
#pragma once

#include <string>

#include "orvtime/game_clock.h"

namespace kw {

// "<name> <weekday name> <HH:MM>", or the name and "no cached time base".
std::string ServerLine(const ServerTime& server);
// What comes next in the chaos slots, and in how long: "ゲート開放まで 1時間05分".
std::string ChaosLine(const GameClockSnapshot& snapshot);

// The index of the server named name (the first server for an empty name); -1 when none is.
int FindServer(const GameClockSnapshot& snapshot, const std::string& name);

// Every server's line, or only that of server index when it is not -1.
std::string PlainOutput(const GameClockSnapshot& snapshot, int index);
// {"text": server index's line, "tooltip": every line and the chaos line, "class":
// "maintenance" during the weekly maintenance, else ""}, on one line.
std::string JsonOutput(const GameClockSnapshot& snapshot, int index);

}  // namespace kw
