// The clock window's alarm commands: the alarm list dialog and the quick registration.
#include "clock/window/f_coreform.h"

namespace kw {

void TCoreForm::mAlarmSetupClick() {}
void TCoreForm::RegisterQuestAlarm(int32_t, int32_t, int32_t, const std::string&) {}

}  // namespace kw
