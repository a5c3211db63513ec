/*
 * Gives back the user's active window after a popup, on X11 only. MakeForegroundWindows picks
 * X11Foreground when Qt runs on X11 with a connection and a screen, and NoForeground otherwise.
 * X11Foreground reads the root window's _NET_ACTIVE_WINDOW property and asks for activation with a
 * client message sent to the root window. The atom is interned once, in the constructor.
 */
#include "clock/alarms/u_foreground.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include "platform/x11_atoms.h"

namespace kw {
namespace {

// Used when there is no X11 connection or no screen: it knows no window and ignores every request.
class NoForeground final : public ForegroundWindows {
 public:
  uint32_t Active() override { return 0; }
  void Activate(uint32_t) override {}
};

class X11Foreground final : public ForegroundWindows {
 public:
  // If the atom comes back as none, Active returns 0 and Activate does nothing from then on.
  X11Foreground(xcb_connection_t* c, xcb_window_t root)
      : c_(c), root_(root), activeWindow_(InternAtom(c, "_NET_ACTIVE_WINDOW")) {}

  uint32_t Active() override {
    if (activeWindow_ == XCB_ATOM_NONE) return 0;
    uint32_t window = 0;
    // Reads one 32-bit item of type WINDOW from the root window; a shorter value leaves 0. The
    // reply is released with free, as xcb requires.
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, activeWindow_, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
      if (xcb_get_property_value_length(r) >= 4) std::memcpy(&window, xcb_get_property_value(r), 4);
      free(r);
    }
    return window;
  }

  void Activate(uint32_t window) override {
    if (window == 0 || activeWindow_ == XCB_ATOM_NONE) return;
    // A window that has gone meanwhile is not asked for.
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    // A null reply means the window no longer exists or the request failed, so no message is sent.
    if (!a) return;
    free(a);
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = activeWindow_;
    e.data.data32[0] = 2;  // asked for by a pager-like tool: window managers obey it
    e.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root window with the substructure masks, so the window manager
    // receives it. The flush sends it at once because no reply is awaited.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t activeWindow_;
};

}  // namespace

std::unique_ptr<ForegroundWindows> MakeForegroundWindows() {
  // qGuiApp is null before a QGuiApplication exists, and nativeInterface gives null on a platform
  // other than X11.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return std::make_unique<NoForeground>();
  xcb_connection_t* c = x11->connection();
  // Only the first screen's root window is used.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return std::make_unique<NoForeground>();
  return std::make_unique<X11Foreground>(c, screen->root);
}

}  // namespace kw
