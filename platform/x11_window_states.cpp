// The window states on X11: _NET_WM_STATE written before mapping, EWMH client messages to the
// root window while mapped, and the compositing manager's selection _NET_WM_CM_S<screen>.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window_states.h"
#include "platform/x11_atoms.h"

namespace kw {
namespace {

// Used without X11: every request is ignored and no compositor is reported.
class NoWindowManagerStates final : public WindowManagerStates {
 public:
  void SetBeforeMap(uintptr_t, const WindowStates&) override {}
  void Request(uintptr_t, const WindowStates&) override {}
  bool CompositorRunning() override { return false; }
};

class X11WindowManagerStates final : public WindowManagerStates {
 public:
  // Every atom is interned once here; the compositor selection name carries the screen number, for
  // screen 0 giving _NET_WM_CM_S0.
  X11WindowManagerStates(xcb_connection_t* c, xcb_window_t root, int screen)
      : c_(c),
        root_(root),
        state_(InternAtom(c, "_NET_WM_STATE")),
        skipTaskbar_(InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR")),
        skipPager_(InternAtom(c, "_NET_WM_STATE_SKIP_PAGER")),
        above_(InternAtom(c, "_NET_WM_STATE_ABOVE")),
        compositor_(InternAtom(c, ("_NET_WM_CM_S" + std::to_string(screen)).c_str())) {}

  // Read-modify-write of _NET_WM_STATE: states this class does not handle stay as they were.
  // Example: existing {MAXIMIZED_VERT, ABOVE} with above false and skipTaskbar true gives
  // {MAXIMIZED_VERT, SKIP_TASKBAR}.
  void SetBeforeMap(uintptr_t window, const WindowStates& states) override {
    std::vector<xcb_atom_t> atoms;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, static_cast<xcb_window_t>(window), state_, XCB_ATOM_ATOM, 0, 64), nullptr)) {
      if (r->format == 32 && r->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        // The value length is in bytes, so dividing by 4 gives the atom count; a property of
        // another type or format is treated as an empty list.
        atoms.assign(data, data + xcb_get_property_value_length(r) / 4);
      }
      std::free(r);
    }
    for (const auto& [atom, on] : Wanted(states)) {
      // Erasing before a conditional push means an atom is never listed twice and switching off
      // removes it.
      std::erase(atoms, atom);
      if (on) atoms.push_back(atom);
    }
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), state_, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c_);
  }

  // One EWMH client message per state, sent to the root window with the substructure masks so that
  // the window manager, not the window, receives it; data32[2] stays 0 because no second property
  // is changed.
  void Request(uintptr_t window, const WindowStates& states) override {
    for (const auto& [atom, on] : Wanted(states)) {
      xcb_client_message_event_t e{};
      e.response_type = XCB_CLIENT_MESSAGE;
      e.format = 32;
      e.window = static_cast<xcb_window_t>(window);
      e.type = state_;
      e.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
      e.data.data32[1] = atom;
      e.data.data32[3] = 1;  // asked for by an application
      xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c_);
  }

  // False when the selection atom could not be interned, when no reply comes, or when no client
  // owns the selection.
  bool CompositorRunning() override {
    if (compositor_ == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, compositor_), nullptr);
    const bool running = r && r->owner != XCB_NONE;
    std::free(r);
    return running;
  }

 private:
  // The three handled states in a fixed order, each paired with whether it should be on.
  std::vector<std::pair<xcb_atom_t, bool>> Wanted(const WindowStates& s) const {
    return {{skipTaskbar_, s.skipTaskbar}, {skipPager_, s.skipPager}, {above_, s.above}};
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t state_, skipTaskbar_, skipPager_, above_, compositor_;
};

}  // namespace

std::unique_ptr<WindowManagerStates> MakeWindowManagerStates() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // Without an X11 connection a no-op object is returned, so callers never need a null check.
  if (!x11 || !x11->connection()) return std::make_unique<NoWindowManagerStates>();
  xcb_connection_t* c = x11->connection();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return std::make_unique<NoWindowManagerStates>();
  // Always screen 0's root and compositor selection, even when the display has more screens.
  return std::make_unique<X11WindowManagerStates>(c, screen->root, 0);
}

}  // namespace kw
