// The mini timer without its window: the five keypad digits, counting down in real or game
// time from the PC clock, ringing once a second for 30 seconds, and its [MiniTimer] keys in
// kronwel.ini.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/datetime.h"

namespace kw {

class Clock;
class IniFile;

// The timer's sounds, files in the program's folder.
inline constexpr const char* kTimerModeSound = "tms1.kws";   // switching real/game time
inline constexpr const char* kTimerStartSound = "tms2.kws";  // start, recall, reset
inline constexpr const char* kTimerRingSound = "tms3.kws";   // the time is up

// 100 ms ticks of ringing: a sound at every tenth, the whole ringing 30 seconds.
constexpr int64_t kRingTicks = 300;

class TMiniTimer {
 public:
  enum State : int32_t { Idle = 0, Running = 1, Ringing = 2 };
  enum System : int32_t { RealTime = 0, GameTime = 1 };

  // What the timer does outside itself.
  struct Env {
    std::function<void(std::string_view)> playSound;        // stops what plays, then plays it
    std::function<void()> stopSound;
    std::function<bool(std::string_view)> soundExists;
    std::function<void()> beep;
    std::function<void()> showWindow;  // the time is up
  };

  // The clock is the PC clock (no game-clock correction); it must outlive the timer.
  TMiniTimer(const Clock& clock, Env env);

  std::string TimeVal = "00000";  // the duration on the keypad
  std::string TimeMem = "00000";  // the duration of the last start
  int32_t TimeSystem = RealTime;

  State state() const { return state_; }
  // Running or ringing: the clock face shows the timer icon.
  bool IsActive() const { return state_ != Idle; }
  // The display's background is red (a ring flash is on).
  bool FlashOn() const { return flash_; }
  int64_t Counter() const { return counter_; }

  // The keypad; the window redraws after each.
  void Digit(int digit);
  void Start();
  void Reset();
  void SetTimeSystem(int32_t system);
  // Before the window hides: a ringing timer goes quiet to idle (its sound plays on).
  void Hide();
  // Every 100 ms: counts down from the PC clock and rings.
  void Tick();

  // The five characters of the display and the spinner (running only).
  struct Display {
    std::string digits;
    bool spinner = false;
    int angle = 0;  // degrees 0..360
  };
  Display Show() const;

  // [MiniTimer] of kronwel.ini; values that are not five digits are made so (a value with
  // other characters becomes "00000"), a time system other than 1 is real time.
  void Load(const IniFile& ini);
  void Save(IniFile& ini) const;
  static std::string NormalizeDigits(std::string_view value);

 private:
  void StopRinging(bool stopSound);
  void Play(const char* name) const;
  // The duration's parts: digits 1-3 and digits 4-5.
  int64_t High() const;
  int64_t Low() const;

  const Clock& clock_;
  Env env_;
  State state_ = Idle;
  TDateTime startTime_ = 0;
  int64_t counter_ = 0;
  bool flash_ = false;
};

// One spoke of the running timer's spinner: a 2-pixel line from (x1, y1) to (x2, y2) in the
// display bitmap, grey (red, green, blue).
struct SpinnerSpoke {
  int x1, y1, x2, y2;
  int red, green, blue;
};
// The spokes for the angle, brightest first: 12 in real time, 8 in game time, around the
// point (width - 8, 8).
std::vector<SpinnerSpoke> SpinnerSpokes(int angle, int32_t system, int width);

}  // namespace kw
