// The clock window's player tools: the time converter and the mini timer.
#include "clock/window/f_coreform.h"

namespace kw {

void TCoreForm::mTimeCalcClick() {}

}  // namespace kw
