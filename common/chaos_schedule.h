// The weekly chaos battles: six slots, each with four boundaries in minutes of the day (gate
// opens, torrent released, battle begins, slot ends). The clock's countdown and the clock
// server's calendar both read this one table.
#pragma once

#include <array>

namespace kw {

struct ChaosSlot {
  int weekday;  // 1 = Sunday .. 7 = Saturday
  std::array<int, 4> minuteOfDay;
};

inline constexpr std::array<ChaosSlot, 6> kChaosSlots{{
    {7, {1060, 1070, 1080, 1170}},  // Saturday 17:40 17:50 18:00 19:30
    {7, {1180, 1190, 1200, 1290}},  //          19:40 19:50 20:00 21:30
    {7, {1300, 1310, 1320, 1410}},  //          21:40 21:50 22:00 23:30
    {1, {1060, 1070, 1080, 1170}},  // Sunday, the same
    {1, {1180, 1190, 1200, 1290}},
    {1, {1300, 1310, 1320, 1410}},
}};

}  // namespace kw
