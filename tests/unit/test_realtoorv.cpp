// The real-time dialog's rules: the presets, today or tomorrow, and which times OK accepts.
#include "clock/tools/u_realtoorv.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;

TEST(RealToOrv, PresetsDaysAndTheOkRule) {
  const TDateTime now = At(2026, 12, 11, 23, 30, 20);
  EXPECT_EQ(RealToOrvPresetTime(now, 0), At(2026, 12, 11, 23, 30));
  EXPECT_EQ(RealToOrvPresetTime(now, 1), At(2026, 12, 11, 23, 33));
  EXPECT_EQ(RealToOrvPresetTime(now, 8), At(2026, 12, 12, 0, 30));
  EXPECT_EQ(RealToOrvPresetTime(now, 42), At(2026, 12, 11, 23, 30));
  EXPECT_EQ(RealToOrvDayIndex(At(2026, 12, 12, 0, 30), now), 1);
  EXPECT_EQ(RealToOrvDayIndex(At(2026, 12, 11, 0, 0), now), 0);
  EXPECT_EQ(RealToOrvOnDay(At(2026, 12, 11, 8, 15), now, 1), At(2026, 12, 12, 8, 15));
  EXPECT_EQ(RealToOrvOnDay(At(2026, 12, 12, 8, 15), now, 0), At(2026, 12, 11, 8, 15));

  struct Case {
    TDateTime picked;
    bool allowed;
  } cases[] = {
      {now, true},
      {At(2026, 12, 11, 23, 29, 20), false},  // a minute ago
      {At(2026, 12, 11, 23, 30), false},      // this minute, seconds dropped
      {At(2026, 12, 12, 9, 35, 7), true},     // 10 h 4 min 47 s ahead
      {At(2026, 12, 12, 9, 35, 8), false},    // one game week ahead
  };
  for (const Case& c : cases) EXPECT_EQ(RealToOrvAllowed(c.picked, now), c.allowed) << FormatIniDateTime(c.picked);
}

}  // namespace
}  // namespace kw
