// The stretch after a check in which checking again cannot find anything new: from the check
// until before the first moment anything can change. A clock set back lands before the stretch
// and is checked again.
#pragma once

#include <cstdint>

namespace kw {

struct QuietStretch {
  int64_t fromMs = 0, untilMs = 0;  // milliseconds of TDateTime; untilMs excluded

  bool Covers(int64_t ms) const { return ms >= fromMs && ms < untilMs; }
};

}  // namespace kw
