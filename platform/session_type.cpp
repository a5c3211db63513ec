/*
 * Reads the environment to tell a Wayland session and, before Qt starts, points Qt at XWayland's
 * xcb platform unless the user already chose one.
 */
#include "platform/session_type.h"

#include <cstdlib>
#include <string_view>

namespace kw {
namespace {

// Set means present and non-empty, so a variable exported as an empty string counts as unset.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool WaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return Set("WAYLAND_DISPLAY") || (type && std::string_view(type) == "wayland");
}

void PreferXcbOnWayland() {
  if (WaylandSession() && Set("DISPLAY") && !Set("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace kw
