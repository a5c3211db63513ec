/*
 * Moves a fade alpha toward fAlpha percent of 255 in steps of 10 and snaps once within 10; e.g.
 * alpha 125 with fAlpha 50 gives 127.
 */
#include "clock/window/u_look.h"

#include <cstdlib>

#include "common/tick_path.h"

namespace kw {

KW_TICK_PATH int NextFadeAlpha(int alpha, int32_t fAlpha) {
  if (fAlpha >= 100) return alpha;
  const int target = static_cast<int>(fAlpha) * 255 / 100;
  if (std::abs(target - alpha) < 10) return target;
  return alpha + (target > alpha ? 10 : -10);
}

}  // namespace kw
