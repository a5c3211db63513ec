// What the window manager keeps of one of our top-level windows beyond its place: out of the
// taskbar, out of the pager and the task switcher, above the other windows. Qt can only set
// these by re-creating the native window (which makes it flash); here they are written onto
// the window before it is mapped and asked of the window manager while it is mapped.
#pragma once

#include <cstdint>
#include <memory>

namespace kw {

struct WindowStates {
  bool skipTaskbar = false;
  bool skipPager = false;  // also keeps it out of the task switcher
  bool above = false;

  bool operator==(const WindowStates&) const = default;
};

class WindowManagerStates {
 public:
  virtual ~WindowManagerStates() = default;
  // Before the window is mapped: written into its state list, the other entries kept.
  virtual void SetBeforeMap(uintptr_t window, const WindowStates& states) = 0;
  // While it is mapped: asked of the window manager.
  virtual void Request(uintptr_t window, const WindowStates& states) = 0;
  // Whether a compositing manager runs: without one a window's opacity has no effect.
  virtual bool CompositorRunning() = 0;
};

// The window manager's states on X11 (EWMH); without X11 one that does nothing.
std::unique_ptr<WindowManagerStates> MakeWindowManagerStates();

}  // namespace kw
