// The kind of desktop session. On Wayland the programs run through XWayland: window
// placement, always-on-top, the shaped window, hotkeys and finding the game's window need X11.
#pragma once

namespace kw {

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE says "wayland".
bool WaylandSession();

// Before the application is made: on a Wayland session with XWayland (DISPLAY set), Qt's xcb
// platform, unless the user chose one with QT_QPA_PLATFORM.
void PreferXcbOnWayland();

}  // namespace kw
