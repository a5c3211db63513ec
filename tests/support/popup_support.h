// What the tests of the alarm popups share: the clock's settings, a foreground window that
// records, the clock's monitor and the sound stops a popup sees, and its timer stepped by hand.
#pragma once

#include <QRect>
#include <cstdint>
#include <vector>

#include "clock/alarms/f_popupbase.h"
#include "clock/alarms/u_foreground.h"
#include "clock/settings/u_appinfos.h"

namespace kw::test {

class RecordingForeground final : public ForegroundWindows {
 public:
  uint32_t Active() override {
    ++asked;
    return active;
  }
  void Activate(uint32_t window) override { activated.push_back(window); }
  uint32_t active = 42;
  int asked = 0;
  std::vector<uint32_t> activated;
};

inline const QRect kClockMonitor(1280, 0, 1024, 768);  // the clock sits on the second monitor

class PopupFixture {
 protected:
  TAppInfos settings_;
  RecordingForeground foreground_;
  int stops_ = 0;

  PopupEnv Env() {
    return {.clockMonitor = [] { return kClockMonitor; }, .stopSound = [this] { ++stops_; }, .foreground = &foreground_};
  }
  static void Step(TPopupBase& p, int n) {
    for (int i = 0; i < n; ++i) p.Timer1Timer();
  }
  // Before each test: fresh settings, nothing asked or activated, no sound stopped.
  void ResetPopupEnv() {
    settings_ = {};
    foreground_ = {};
    stops_ = 0;
  }
};

}  // namespace kw::test
