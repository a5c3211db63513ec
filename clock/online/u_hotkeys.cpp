/*
 * Maps the six hotkey setting pairs of TAppInfos (key and modifier flags) to numbered HotkeyPairs
 * through a table of member pointers. It also registers them with GlobalHotkeys under ids 1..6.
 * RegisterAllHotkeys either registers or unregisters each id, so calling it again after a settings
 * change replaces the earlier grabs.
 */
#include "clock/online/u_hotkeys.h"

#include <string>

#include "clock/settings/u_appinfos.h"
#include "common/log_sink.h"
#include "platform/hotkeys.h"

namespace kw {
namespace {

struct PairFields {
  uint16_t TAppInfos::*key;
  uint16_t TAppInfos::*flags;
};

// Entry i holds pair i+1, so reading and writing use the same order.
constexpr PairFields kPairs[kHotkeyCount] = {
    {&TAppInfos::sc1K, &TAppInfos::sc1S}, {&TAppInfos::sc2K, &TAppInfos::sc2S},
    {&TAppInfos::sc3K, &TAppInfos::sc3S}, {&TAppInfos::sc4K, &TAppInfos::sc4S},
    {&TAppInfos::sc5K, &TAppInfos::sc5S}, {&TAppInfos::sc6K, &TAppInfos::sc6S},
};

}  // namespace

std::array<HotkeyPair, kHotkeyCount> HotkeyPairs(const TAppInfos& infos) {
  std::array<HotkeyPair, kHotkeyCount> pairs;
  for (int i = 0; i < kHotkeyCount; ++i) pairs[i] = {infos.*kPairs[i].key, infos.*kPairs[i].flags};
  return pairs;
}

void SetHotkeyPair(TAppInfos& infos, int pair, HotkeyPair value) {
  // A pair number outside 1..6 is ignored.
  if (pair < 1 || pair > kHotkeyCount) return;
  infos.*kPairs[pair - 1].key = value.key;
  infos.*kPairs[pair - 1].flags = value.flags;
}

bool HotkeyTakesTypingKey(HotkeyPair pair) {
  // Only Alt or Ctrl makes a key safe to grab; Shift alone (flag 4) does not.
  if (pair.flags & (kModAlt | kModControl)) return false;
  const uint16_t k = pair.key;
  const auto in = [k](uint16_t first, uint16_t last) { return k >= first && k <= last; };
  return in('A', 'Z') || in('0', '9') || in(0x60, 0x6F) /* keypad */ || in(0xBA, 0xC0) || in(0xDB, 0xDF) ||
         k == 0xE2 /* punctuation */ || k == 0x08 /* Backspace */ || k == 0x09 /* Tab */ || k == 0x0D /* Return */ ||
         k == 0x1B /* Escape */ || k == 0x20 /* Space */ || in(0x25, 0x28) /* arrows */ || k == 0x2E /* Delete */;
}

// The lowest-numbered match wins. Flags 0 with key 0 match any unset pair.
int FindHotkeyPair(const TAppInfos& infos, uint16_t flags, uint16_t key) {
  const auto pairs = HotkeyPairs(infos);
  for (int i = 0; i < kHotkeyCount; ++i)
    if (pairs[i].flags == flags && pairs[i].key == key) return i + 1;
  return 0;
}

void RegisterAllHotkeys(GlobalHotkeys& hotkeys, const TAppInfos& infos, LogSink& log) {
  // The flag is kept in hotkeys, so the notice is written once per GlobalHotkeys object, not once
  // per call.
  if (!hotkeys.unavailableReported) {
    if (!hotkeys.Available())
      log.WriteLog(">Global HotKeys are not available on this desktop (no X11)\r");
    else if (hotkeys.OnlyWhileX11HasFocus())
      log.WriteLog(">Global HotKeys act only while an X11 window (such as the game under Wine) has the focus: "
                   "this is a Wayland session\r");
    hotkeys.unavailableReported = true;
  }
  const auto pairs = HotkeyPairs(infos);
  for (int id = 1; id <= kHotkeyCount; ++id) {
    const HotkeyPair& p = pairs[id - 1];
    // A refused pair is also unregistered, so an id grabbed under an earlier setting is released.
    if (HotkeyTakesTypingKey(p)) {
      log.WriteLog(">Global HotKey " + std::to_string(id) + " not registered: without Alt or Ctrl it would take a typing key (" +
                   std::to_string(p.key) + ") from every program\r");
      hotkeys.Unregister(id);
    } else if (p.flags != 0 || p.key != 0) {
      log.WriteLog(":Registing Global HotKey " + std::to_string(id) + ", Shift=" + std::to_string(p.flags) +
                   ", Key=" + std::to_string(p.key) + ", " + "\r");
      hotkeys.Register(id, p.flags, p.key);
    } else {
      log.WriteLog(":Regist-Skip Global HotKey " + std::to_string(id) + "\r");
      hotkeys.Unregister(id);
    }
  }
}

void UnregisterAllHotkeys(GlobalHotkeys& hotkeys, LogSink& log) {
  for (int id = 1; id <= kHotkeyCount; ++id) hotkeys.Unregister(id);
  log.WriteLog(":Un-Registed All Global HotKeys\r");
}

bool HotkeyMayOpen(TDateTime now, TDateTime topmostHoldUntil) {
  // Opening is allowed once the hold ends within the next second. With the hold running until
  // 10,000 ms, a time of 9,000 ms opens and 8,999 ms does not.
  return ToMs(now) + 1000 >= ToMs(topmostHoldUntil);
}

}  // namespace kw
