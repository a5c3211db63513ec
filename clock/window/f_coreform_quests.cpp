// The clock window's quest time table.
#include "clock/window/f_coreform.h"

namespace kw {

void TCoreForm::mQuestTimeTableClick() {}

}  // namespace kw
