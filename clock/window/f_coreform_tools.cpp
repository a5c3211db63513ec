// The clock window's player tools: the time converter, the mini timer, the land manager and
// the manual clock adjustment.
#include "clock/window/f_coreform.h"

namespace kw {

void TCoreForm::mMAdjustClick() {}
void TCoreForm::mTimeCalcClick() {}

}  // namespace kw
