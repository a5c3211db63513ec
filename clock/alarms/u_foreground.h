// The desktop's active window, remembered when a popup comes up and given the focus back when
// it is acknowledged, so an alarm does not leave the user's game or editor without focus.
#pragma once

#include <cstdint>
#include <memory>

namespace kw {

class ForegroundWindows {
 public:
  virtual ~ForegroundWindows() = default;
  // The active top-level window, 0 when none is known.
  virtual uint32_t Active() = 0;
  // Asks the window manager to activate the window; a window that is gone is ignored.
  virtual void Activate(uint32_t window) = 0;
};

// The window manager's active window on X11 (_NET_ACTIVE_WINDOW); without X11 one that knows
// no window and does nothing.
std::unique_ptr<ForegroundWindows> MakeForegroundWindows();

}  // namespace kw
