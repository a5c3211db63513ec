// The clock window's announcements: alarms, time signal, chaos alarms, land deadlines and
// maintenance alerts, called from the tick.
#include "clock/window/f_coreform.h"

namespace kw {

void TCoreForm::CheckLandDeadlines() {}
void TCoreForm::CheckAlarms() {}
void TCoreForm::CheckChaosAlarms() {}
void TCoreForm::MaintenanceAlert(int32_t, int32_t) {}

}  // namespace kw
