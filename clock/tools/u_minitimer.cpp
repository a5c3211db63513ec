/*
 * TMiniTimer is a three-state count-down: Idle, Running and Ringing. Its duration is the
 * five-digit string TimeVal, whose first three digits are High and last two are Low: minutes and
 * seconds in real time, hours and minutes in game time. Start records the clock time. While
 * running, each Tick measures the elapsed milliseconds and switches to Ringing when nothing is
 * left. While ringing, counter_ counts ticks, which drive the sound, the flash and the end of the
 * ringing. Show turns the state into display digits and a spinner angle, and every side effect
 * goes through an Env callback that is checked before it is called.
 */
#include "clock/tools/u_minitimer.h"

#include <cmath>
#include <numbers>

#include "clock/engine/u_orvtime.h"
#include "common/clock.h"
#include "common/ini_file.h"

namespace kw {
namespace {

constexpr const char* kZero = "00000";

// Rounded to the nearest integer, a half to the even neighbour.
int64_t Nearest(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

std::string Pad(int64_t n, int width) { return TOrvTime::ZeroPad(static_cast<int32_t>(n), width); }

// The number of the digits from..to of the duration; anything but a digit counts as 0.
int64_t DigitsValue(const std::string& digits, size_t from, size_t to) {
  int64_t v = 0;
  for (size_t i = from; i < to; ++i) {
    const char c = i < digits.size() ? digits[i] : '0';
    v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return v;
}

}  // namespace

TMiniTimer::TMiniTimer(const Clock& clock, Env env) : clock_(clock), env_(std::move(env)) {}

int64_t TMiniTimer::High() const { return DigitsValue(TimeVal, 0, 3); }
int64_t TMiniTimer::Low() const { return DigitsValue(TimeVal, 3, 5); }

void TMiniTimer::Play(const char* name) const {
  if (env_.playSound) env_.playSound(name);
}

void TMiniTimer::Digit(int digit) {
  if (state_ == Ringing) {
    StopRinging(true);
  } else if (state_ == Idle && digit >= 0 && digit <= 9) {
    // Shifts the new digit in from the right. For example, "00123" with 4 becomes "00000001234",
    // whose last five characters are "01234"; the leading kZero also pads a short TimeVal.
    const std::string shifted = kZero + TimeVal + static_cast<char>('0' + digit);
    TimeVal = shifted.substr(shifted.size() - 5);
  }
}

void TMiniTimer::Start() {
  if (state_ == Ringing) {
    StopRinging(true);
  } else if (state_ == Idle) {
    // An all-zero keypad does not start; it recalls the last started duration, and the start sound
    // plays in both cases.
    if (TimeVal != kZero) {
      TimeMem = TimeVal;
      startTime_ = clock_.Now();
      counter_ = 0;
      state_ = Running;
    } else {
      TimeVal = TimeMem;  // recalls the last duration without starting
    }
    Play(kTimerStartSound);
  }
}

void TMiniTimer::Reset() {
  if (state_ == Ringing) {
    StopRinging(true);
  } else {
    // Stopping keeps the started duration on the keypad; a second reset clears it.
    if (state_ == Running)
      state_ = Idle;
    else
      TimeVal = kZero;
    Play(kTimerStartSound);
  }
}

void TMiniTimer::SetTimeSystem(int32_t system) {
  // The mode changes only while idle. Any value but GameTime selects RealTime.
  if (state_ != Idle) return;
  TimeSystem = system == GameTime ? GameTime : RealTime;
  Play(kTimerModeSound);
}

void TMiniTimer::Hide() {
  // Stops the ringing without cutting the sound that is already playing.
  if (state_ == Ringing) StopRinging(false);
}

void TMiniTimer::StopRinging(bool stopSound) {
  state_ = Idle;
  counter_ = 0;
  flash_ = false;
  if (stopSound && env_.stopSound) env_.stopSound();
}

void TMiniTimer::Tick() {
  if (state_ == Running) {
    // counter_ holds elapsed real milliseconds while running and a tick count while ringing.
    counter_ = ToMs(clock_.Now()) - ToMs(startTime_);
    const int64_t remaining = TimeSystem == GameTime
                                  ? High() * 3600 + Low() * 60 - Nearest(static_cast<double>(counter_) / 60.0)
                                  : High() * 60 + Low() - counter_ / 1000;
    if (remaining <= 0) {
      state_ = Ringing;
      counter_ = 0;
      if (env_.showWindow) env_.showWindow();
    }
  }
  if (state_ == Ringing) {
    // Every tenth tick rings and lights the flash, and the fifth tick after it turns the flash
    // off, so the display blinks evenly.
    if (counter_ % 10 == 0) {
      if (env_.soundExists && env_.soundExists(kTimerRingSound))
        Play(kTimerRingSound);
      else if (env_.beep)
        env_.beep();
      flash_ = true;
    } else if (counter_ % 10 == 5) {
      flash_ = false;
    }
    // The ringing ends by itself; its last sound plays to its end.
    if (++counter_ > kRingTicks) StopRinging(false);
  }
}

TMiniTimer::Display TMiniTimer::Show() const {
  Display d;
  if (state_ == Idle) {
    d.digits = TimeVal;
    return d;
  }
  if (state_ == Ringing) {
    d.digits = kZero;
    return d;
  }
  d.spinner = true;
  const int64_t high = High(), low = Low();
  if (TimeSystem == GameTime) {
    // Game seconds left; a seconds field above 59 counts down on its own while it can.
    const int64_t r = high * 3600 + low * 60 - Nearest(static_cast<double>(counter_) / 60.0);
    const int64_t m = Nearest(static_cast<double>(counter_) / 3600.0);
    // A seconds field above 59 counts down by itself. For example, "00190" at 30 s shows "00160";
    // at 91 s, Low is below the elapsed seconds, so the digits come from the remainder: 59000 ms
    // gives "00059".
    d.digits = low > 59 && low >= m ? Pad(high, 3) + Pad(low - m, 2) : Pad(r / 60 / 60, 3) + Pad(r / 60 % 60, 2);
    // The angle follows the game seconds within the current game minute; the real-time angle
    // instead follows the milliseconds within the current second.
    d.angle = static_cast<int>(Nearest(static_cast<double>(r % 60) * 360.0 / 60.0));
  } else {
    const int64_t r = high * 60000 + low * 1000 - counter_;
    const int64_t s = counter_ / 1000;
    d.digits = low > 59 && low >= s ? Pad(high, 3) + Pad(low - s, 2) : Pad(r / 1000 / 60, 3) + Pad(r / 1000 % 60, 2);
    d.angle = static_cast<int>(Nearest(static_cast<double>(r % 1000) * 360.0 / 1000.0));
  }
  return d;
}

std::string TMiniTimer::NormalizeDigits(std::string_view value) {
  std::string s(value);
  // A string of another length is padded or cut to its last five characters, so "42" becomes
  // "00042" and "1234567" becomes "34567"; any non-digit makes the whole value "00000".
  if (s.size() != 5) {
    s = kZero + s;
    s = s.substr(s.size() - 5);
  }
  for (const char c : s)
    if (c < '0' || c > '9') return kZero;
  return s;
}

void TMiniTimer::Load(const IniFile& ini) {
  TimeVal = NormalizeDigits(ini.ReadString("MiniTimer", "TimeVal", kZero));
  TimeMem = NormalizeDigits(ini.ReadString("MiniTimer", "TimeMem", kZero));
  TimeSystem = ini.ReadInteger("MiniTimer", "TimeSystemSW", 0) == GameTime ? GameTime : RealTime;
}

void TMiniTimer::Save(IniFile& ini) const {
  ini.WriteString("MiniTimer", "TimeVal", TimeVal);
  ini.WriteString("MiniTimer", "TimeMem", TimeMem);
  ini.WriteInteger("MiniTimer", "TimeSystemSW", TimeSystem);
}

std::vector<SpinnerSpoke> SpinnerSpokes(int angle, int32_t system, int width) {
  // Uses 8 spokes 45 degrees apart in game time, or 12 spokes 30 degrees apart in real time. q
  // snaps the angle down to a whole step, and each spoke runs from radius 6 to radius 10 around a
  // point 8 pixels in from the top right corner.
  const int c = system == TMiniTimer::GameTime ? 8 : 12;
  const int step = 360 / c;
  const int q = angle / step;
  const int cx = width - 8, cy = 8;
  std::vector<SpinnerSpoke> spokes;
  for (int k = 0; k < c; ++k) {
    const double a = (180 - step * (q + 1 + k)) * std::numbers::pi / 180.0;
    // Brightness fades along the spokes from 192 at k 0 down to 104 for the last of 12 spokes.
    // Game time halves the blue value.
    const int b = static_cast<int>(Nearest(static_cast<double>(c - k) / c * 96)) + 96;
    const auto at = [&](int radius, bool isX) {
      return static_cast<int>(Nearest(radius * (isX ? std::cos(a) : std::sin(a))));
    };
    spokes.push_back({cx + at(6, true), cy + at(6, false), cx + at(10, true), cy + at(10, false), b, b,
                      system == TMiniTimer::GameTime ? b / 2 : b});
  }
  return spokes;
}

}  // namespace kw
