// One game-time alarm of the user's alarm list.
#pragma once

#include <cstdint>
#include <string>

namespace kw {

constexpr int kMaxAlarmRecords = 128;

// A game minute or hour that has not been evaluated yet: the next pass compares nothing.
inline constexpr int32_t kNotEvaluated = 99;

struct AList {
  int32_t Server = 0;  // 0..ServerCount-1; ServerCount (or more): the game client's server
  int32_t Week = 7;    // game weekday 0..6; 7 every day
  int32_t H = 0;
  int32_t M = 0;
  bool DlgPop = false;  // announce with the alarm popup, else with a balloon
  bool ReSet = false;   // repeat; a one-shot alarm switches itself off when it fires
  int32_t LastMinute = kNotEvaluated;  // game minute last evaluated (not stored)
  std::string Caption;
  int32_t PreCall = 0;  // pre-notice choice 0..7
  std::string mySound;
  std::string myPreSound;
  bool ActiveSW = true;

  bool operator==(const AList&) const = default;
};

// Real minutes of a pre-notice choice (PreCall): 0 none, then 1, 3, 5, 10, 15, 20, 30. Any
// other choice means none.
constexpr int32_t kPreCallChoices = 8;
constexpr int32_t PreCallMinutes(int32_t preCall) {
  constexpr int32_t kMinutes[kPreCallChoices] = {0, 1, 3, 5, 10, 15, 20, 30};
  return preCall >= 0 && preCall < kPreCallChoices ? kMinutes[preCall] : 0;
}

}  // namespace kw
