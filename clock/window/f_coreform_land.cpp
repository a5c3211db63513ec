// The clock window's land-use deadline manager and manual clock adjustment.
#include "clock/window/f_coreform.h"

namespace kw {

void TCoreForm::mMAdjustClick() {}

}  // namespace kw
