// The clock's tooltips: shown at once when the mouse rests on a control, gone after 9 seconds.
#pragma once

class QApplication;

namespace kw {

inline constexpr int kToolTipShowMs = 9000;

// For every window of the application; call before the first window is made.
void InstallToolTipTiming(QApplication& app);

}  // namespace kw
