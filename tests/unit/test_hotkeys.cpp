// The hotkey rules: registration with its log lines, the pair that acts, and when a hotkey may
// open anything.
#include "clock/online/u_hotkeys.h"

#include <gtest/gtest.h>

#include "clock/settings/u_appinfos.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;
using Fields = std::vector<std::string>;

TEST(Hotkeys, RegistrationLinesAndSkips) {
  TAppInfos infos;
  infos.sc3K = 76;  // L
  infos.sc3S = 3;   // Alt + Ctrl
  infos.sc5S = 4;   // a modifier without a key still counts as set
  test::RecordingHotkeys hotkeys;
  test::MemoryLog log;
  RegisterAllHotkeys(hotkeys, infos, log);
  const Fields expected = {
      ":Regist-Skip Global HotKey 1\r", ":Regist-Skip Global HotKey 2\r",
      ":Registing Global HotKey 3, Shift=3, Key=76, \r", ":Regist-Skip Global HotKey 4\r",
      ":Registing Global HotKey 5, Shift=4, Key=0, \r", ":Regist-Skip Global HotKey 6\r"};
  EXPECT_EQ(log.lines, expected);
  EXPECT_EQ(hotkeys.registered.size(), 2u);
  EXPECT_EQ(hotkeys.registered[3], (test::RecordingHotkeys::Combination{3, 76}));

  // A pair set back to zeros is dropped at the next registration.
  infos.sc3K = infos.sc3S = 0;
  RegisterAllHotkeys(hotkeys, infos, log);
  EXPECT_EQ(hotkeys.registered.count(3), 0u);

  log.lines.clear();
  UnregisterAllHotkeys(hotkeys, log);
  EXPECT_TRUE(hotkeys.registered.empty());
  EXPECT_EQ(log.lines, (Fields{":Un-Registed All Global HotKeys\r"}));
}

// A bare grab of a key that programs type with would take it from every program: without Alt
// or Ctrl such a pair is never registered, and the log says why.
TEST(Hotkeys, TypingKeysNeedAltOrCtrl) {
  const struct {
    HotkeyPair pair;
    bool typing;
  } cases[] = {
      {{'A', 0}, true},      {{'A', 4}, true},       {{'7', 0}, true},      {{0x08, 0}, true},   // Backspace
      {{0x2E, 4}, true},     {{0x0D, 0}, true},      {{0x20, 0}, true},     {{0x25, 0}, true},   // Delete, Return, Space, left
      {{0x1B, 0}, true},     {{0x09, 0}, true},      {{0x65, 0}, true},     {{0xBC, 0}, true},   // Escape, Tab, keypad 5, comma
      {{'A', 1}, false},     {{'A', 2}, false},      {{0x08, 6}, false},    {{0x70, 0}, false},  // Alt, Ctrl, Ctrl+Shift, F1
      {{0x13, 0}, false},    {{0, 4}, false},        {{0, 0}, false},                            // Pause, a modifier alone
  };
  for (const auto& c : cases)
    EXPECT_EQ(HotkeyTakesTypingKey(c.pair), c.typing) << c.pair.key << "/" << c.pair.flags;

  TAppInfos infos;
  infos.sc2K = 'J';  // J alone
  test::RecordingHotkeys hotkeys;
  test::MemoryLog log;
  RegisterAllHotkeys(hotkeys, infos, log);
  EXPECT_TRUE(hotkeys.registered.empty());
  ASSERT_EQ(log.lines.size(), 6u);
  EXPECT_EQ(log.lines[1].rfind(">Global HotKey 2 not registered", 0), 0u) << log.lines[1];
}

// Without X11 hotkeys do nothing; on a Wayland session (through XWayland) they act only while
// an X11 window has the focus. Either is said once.
TEST(Hotkeys, WithoutX11OrOnWaylandSaidOnce) {
  for (const bool wayland : {false, true}) {
    TAppInfos infos;
    test::RecordingHotkeys hotkeys;
    hotkeys.available = wayland;
    hotkeys.x11FocusOnly = wayland;
    test::MemoryLog log;
    RegisterAllHotkeys(hotkeys, infos, log);
    RegisterAllHotkeys(hotkeys, infos, log);
    const std::string line = wayland ? ">Global HotKeys act only while an X11 window (such as the game under Wine) has the focus"
                                     : ">Global HotKeys are not available";
    int said = 0;
    for (const auto& l : log.lines) said += l.rfind(">Global HotKeys", 0) == 0;
    EXPECT_EQ(said, 1) << wayland;
    EXPECT_TRUE(log.ContainsLineStartingWith(line)) << wayland;
  }
}

TEST(Hotkeys, TheFirstMatchingPairActs) {
  TAppInfos infos;
  SetHotkeyPair(infos, 2, {76, 3});
  SetHotkeyPair(infos, 5, {76, 3});  // the same combination again
  SetHotkeyPair(infos, 6, {0x70, 4});
  EXPECT_EQ(infos.sc6K, 0x70);
  EXPECT_EQ(infos.sc6S, 4);
  EXPECT_EQ(FindHotkeyPair(infos, 3, 76), 2);
  EXPECT_EQ(FindHotkeyPair(infos, 4, 0x70), 6);
  EXPECT_EQ(FindHotkeyPair(infos, 2, 76), 0);   // other modifiers
  EXPECT_EQ(FindHotkeyPair(infos, 0, 0), 1);    // unset pairs are zeros; nothing registers them
}

TEST(Hotkeys, OpensOnlyWhenNoDialogHoldsTheClock) {
  const TDateTime now = At(2026, 12, 11, 21, 0, 0);
  const struct {
    TDateTime hold;
    bool opens;
  } cases[] = {
      {0, true},
      {now, true},                                     // a dialog just closed
      {FromMs(ToMs(now) + 1000), true},                // the upkeep's own one-second hold
      {FromMs(ToMs(now) + 1001), false},
      {FromMs(ToMs(now) + 9000), false},               // the clock menu opened a second ago
      {IncYear(now, 1), false},                        // a modal dialog is open
  };
  for (const auto& c : cases) EXPECT_EQ(HotkeyMayOpen(now, c.hold), c.opens) << ToMs(c.hold) - ToMs(now);
}

}  // namespace
}  // namespace kw
