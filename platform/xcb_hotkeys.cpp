/*
 * Registers global hotkeys as passive key grabs on every root window through Qt's xcb connection,
 * each combination grabbed in four CapsLock/NumLock variants. grabs_ maps a registration id to its
 * modifiers and keycodes; two registrations with the same modifiers and keycode share one server
 * grab, so Release ungrabs a key only when no other id still uses it. nativeEventFilter does two
 * jobs on the same stream: it matches key presses on a root against grabs_ and calls onHotkey, and
 * on XKB or MappingNotify keyboard changes it rebuilds the keysym table and calls Regrab.
 */
#include "platform/xcb_hotkeys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>

#include "platform/session_type.h"
#include "platform/virtual_keys.h"

namespace kw {
namespace {

// Modifiers compared on a press; Lock and the NumLock modifier fall outside, so a state of
// Shift|Lock|Mod2 reduces to Shift and still matches a Shift registration.
constexpr uint16_t kRelevantMods = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// The keysym whose keycodes FindNumLockMask looks for in the modifier map.
constexpr uint32_t kNumLockKeysym = 0xff7f;

// Maps the program's modifier flags to X masks, Alt to Mod1 and Win to Mod4; Control plus Shift
// gives XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT.
uint16_t XModsOf(uint16_t flags) {
  uint16_t m = 0;
  if (flags & kModAlt) m |= XCB_MOD_MASK_1;
  if (flags & kModControl) m |= XCB_MOD_MASK_CONTROL;
  if (flags & kModShift) m |= XCB_MOD_MASK_SHIFT;
  if (flags & kModWin) m |= XCB_MOD_MASK_4;
  return m;
}

}  // namespace

XcbHotkeys::XcbHotkeys() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // Without an X11 connection conn_ stays null: Available is false, Register refuses and the
  // destructor does nothing.
  if (!x11 || !x11->connection()) return;
  conn_ = x11->connection();
  syms_ = xcb_key_symbols_alloc(conn_);
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(conn_)); it.rem; xcb_screen_next(&it))
    roots_.push_back(it.data->root);
  // Needs syms_ to turn the NumLock keysym into keycodes, so it runs after the table is allocated.
  FindNumLockMask();
  // Qt follows the keyboard through XKB, whose events replace the core MappingNotify.
  const char kXkb[] = "XKEYBOARD";
  if (xcb_query_extension_reply_t* xkb =
          xcb_query_extension_reply(conn_, xcb_query_extension(conn_, sizeof kXkb - 1, kXkb), nullptr)) {
    if (xkb->present) xkbFirstEvent_ = xkb->first_event;
    std::free(xkb);
  }
  // Installed last, once every field the filter reads is set.
  QCoreApplication::instance()->installNativeEventFilter(this);
}

// True only with an X connection on a Wayland session, that is when the grabs go through XWayland.
bool XcbHotkeys::OnlyWhileX11HasFocus() const { return conn_ && WaylandSession(); }

XcbHotkeys::~XcbHotkeys() {
  if (!conn_) return;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  while (!grabs_.empty()) Unregister(grabs_.begin()->first);
  xcb_key_symbols_free(syms_);
}

// A keysym can sit on several keycodes; the list ends at XCB_NO_SYMBOL and repeats are dropped. A
// virtual key with no keysym gives an empty list, which makes Register refuse.
std::vector<uint8_t> XcbHotkeys::KeycodesOf(uint16_t virtualKey) const {
  std::vector<uint8_t> codes;
  const uint32_t keysym = VirtualKeyToKeysym(virtualKey);
  if (keysym == 0) return codes;
  xcb_keycode_t* found = xcb_key_symbols_get_keycode(syms_, keysym);
  for (xcb_keycode_t* k = found; k && *k != XCB_NO_SYMBOL; ++k)
    if (std::find(codes.begin(), codes.end(), *k) == codes.end()) codes.push_back(*k);
  std::free(found);
  return codes;
}

// i must be 0 to 3: none, CapsLock, NumLock, both; with numLockMask_ 0x10 the variants are 0,
// Lock, 0x10 and Lock|0x10.
uint16_t XcbHotkeys::LockVariants(int i) const {
  const uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_)};
  return variants[i];
}

// The modifier map has eight rows (Shift, Lock, Control, Mod1 to Mod5), keycodes_per_modifier
// entries each; the row holding a NumLock keycode gives the mask 1 << row, row 4 giving 0x10. Zero
// entries are empty slots; with no match the previous mask stays.
void XcbHotkeys::FindNumLockMask() {
  xcb_get_modifier_mapping_reply_t* map = xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr);
  if (!map) return;
  const std::vector<uint8_t> numLock = [&] {
    std::vector<uint8_t> codes;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(syms_, kNumLockKeysym);
    for (xcb_keycode_t* k = found; k && *k != XCB_NO_SYMBOL; ++k) codes.push_back(*k);
    std::free(found);
    return codes;
  }();
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
  const int perMod = map->keycodes_per_modifier;
  for (int mod = 0; mod < 8; ++mod)
    for (int j = 0; j < perMod; ++j)
      if (codes[mod * perMod + j] != 0 &&
          std::find(numLock.begin(), numLock.end(), codes[mod * perMod + j]) != numLock.end())
        numLockMask_ = static_cast<uint16_t>(1u << mod);
  std::free(map);
}

// All checked grabs are sent first and checked afterwards, roots times keycodes times four
// requests, so one root and two keycodes make 8 grabs. Grabs that succeeded stay in place;
// Register releases them through Release on failure.
bool XcbHotkeys::GrabAll(const Grab& g) {
  std::vector<xcb_void_cookie_t> cookies;
  for (uint32_t root : roots_)
    for (uint8_t code : g.keycodes)
      for (int v = 0; v < 4; ++v)
        cookies.push_back(xcb_grab_key_checked(conn_, 1, root, g.xmods | LockVariants(v), code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  bool ok = true;
  for (xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(conn_, cookie)) {
      ok = false;
      std::free(error);
    }
  }
  return ok;
}

// Releases one keycode in all four lock variants on every root; the caller flushes.
void XcbHotkeys::Ungrab(const Grab& g, uint8_t keycode) {
  for (uint32_t root : roots_)
    for (int v = 0; v < 4; ++v) xcb_ungrab_key(conn_, keycode, root, g.xmods | LockVariants(v));
}

// A server grab belongs to the (keycode, modifiers) pair, not to a registration, so ungrabbing a
// key another id with the same modifiers still uses would silence that hotkey too.
void XcbHotkeys::Release(const Grab& g, int skipId) {
  for (uint8_t code : g.keycodes) {
    const bool shared = std::any_of(grabs_.begin(), grabs_.end(), [&](const auto& other) {
      return other.first != skipId && other.second.xmods == g.xmods &&
             std::find(other.second.keycodes.begin(), other.second.keycodes.end(), code) != other.second.keycodes.end();
    });
    if (!shared) Ungrab(g, code);
  }
  xcb_flush(conn_);
}

bool XcbHotkeys::Register(int id, uint16_t modFlags, uint16_t virtualKey) {
  if (!conn_) return false;
  // Drops any earlier registration under the same id first, so registering again replaces it.
  Unregister(id);
  Grab g;
  g.flags = modFlags;
  g.virtualKey = virtualKey;
  g.xmods = XModsOf(modFlags);
  g.keycodes = KeycodesOf(virtualKey);
  if (g.keycodes.empty()) return false;
  if (!GrabAll(g)) {
    Release(g, id);
    return false;
  }
  // Stored only after every grab succeeded, so grabs_ lists only accepted registrations.
  grabs_[id] = std::move(g);
  return true;
}

void XcbHotkeys::Unregister(int id) {
  const auto it = grabs_.find(id);
  // An unknown id is ignored.
  if (it == grabs_.end()) return;
  Release(it->second, id);
  grabs_.erase(it);
}

// Keycodes and the NumLock mask may both have changed, so every old grab is removed before the
// mask is recomputed and each registration grabbed again with fresh keycodes. GrabAll's result is
// not checked here; each registration stays in grabs_ either way.
void XcbHotkeys::Regrab() {
  // Released with the old keycodes and NumLock modifier, grabbed with the new ones.
  for (auto& [id, g] : grabs_)
    for (uint8_t code : g.keycodes) Ungrab(g, code);
  FindNumLockMask();
  for (auto& [id, g] : grabs_) {
    g.keycodes = KeycodesOf(g.virtualKey);
    GrabAll(g);
  }
}

bool XcbHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // Masking 0x80 strips the sent-by-client bit so a synthetic event has the same type as a real
  // one.
  const uint8_t type = event->response_type & ~0x80;
  // Every XKB event arrives under the single core type first_event; xkbFirstEvent_ 0 means XKB is
  // absent and skips this branch.
  if (xkbFirstEvent_ != 0 && type == xkbFirstEvent_) {
    // The XKB event's own type is its second byte: 0 a new keyboard, 1 a new key map.
    const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
    if (xkbType <= 1 && !grabs_.empty()) {
      // The keysym table is rebuilt only when there are grabs to redo; Qt still receives the
      // event.
      xcb_key_symbols_free(syms_);
      syms_ = xcb_key_symbols_alloc(conn_);
      Regrab();
    }
    return false;
  }
  if (type == XCB_MAPPING_NOTIFY) {
    auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
    xcb_refresh_keyboard_mapping(syms_, mapping);
    // A pointer-button mapping change does not move keys, so it triggers no regrab.
    if (mapping->request != XCB_MAPPING_POINTER && !grabs_.empty()) Regrab();
    return false;  // Qt follows the new mapping too
  }
  if (type != XCB_KEY_PRESS) return false;
  auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
  // Grabs sit on the roots, so only presses reported on a root window can be hotkeys; presses
  // inside Qt's own windows pass through.
  if (std::find(roots_.begin(), roots_.end(), press->event) == roots_.end()) return false;
  const uint16_t mods = press->state & kRelevantMods;
  // The first registration whose modifiers and keycodes match fires; returning true keeps Qt from
  // handling the press as well. Example: Control with NumLock on arrives as Control|Mod2, masks to
  // Control and matches a Control registration on that key.
  for (const auto& [id, g] : grabs_) {
    if (g.xmods != mods || std::find(g.keycodes.begin(), g.keycodes.end(), press->detail) == g.keycodes.end())
      continue;
    if (onHotkey) onHotkey(g.flags, g.virtualKey);
    return true;
  }
  return false;
}

}  // namespace kw
