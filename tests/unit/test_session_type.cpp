// On a Wayland session the programs choose XWayland, unless the user chose a platform.
#include "platform/session_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kw {
namespace {

TEST(SessionType, XWaylandOnAWaylandSession) {
  struct Case {
    const char *waylandDisplay, *sessionType, *display, *chosen;
    bool wayland;
    const char* platform;  // QT_QPA_PLATFORM afterwards
  } cases[] = {
      {"wayland-0", "", ":0", "", true, "xcb"},
      {"", "wayland", ":1", "", true, "xcb"},
      {"wayland-0", "wayland", "", "", true, ""},  // no XWayland
      {"wayland-0", "", ":0", "wayland", true, "wayland"},
      {"", "x11", ":0", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.waylandDisplay) + "|" + c.sessionType + "|" + c.display + "|" + c.chosen);
    setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
    setenv("XDG_SESSION_TYPE", c.sessionType, 1);
    setenv("DISPLAY", c.display, 1);
    setenv("QT_QPA_PLATFORM", c.chosen, 1);
    EXPECT_EQ(WaylandSession(), c.wayland);
    PreferXcbOnWayland();
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.platform);
  }
}

}  // namespace
}  // namespace kw
