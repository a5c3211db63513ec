// The clock window's alarm commands: the alarm list dialog and the quest time table.
#include "clock/window/f_coreform.h"

namespace kw {

void TCoreForm::mAlarmSetupClick() {}
void TCoreForm::mQuestTimeTableClick() {}

}  // namespace kw
