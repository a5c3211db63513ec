// The clock window's alarm commands: the alarm list dialog and the quick registration.
#include "clock/alarms/f_alarmdlg.h"
#include "clock/alarms/f_alarmregdlg.h"
#include "clock/engine/u_orvtime.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"

namespace kw {

void TCoreForm::mAlarmSetupClick() {
  TopmostHoldUntil = IncYear(OrvTime->CurrentTime(), 1);
  {
    AlarmEditorEnv env{.orv = OrvTime.get(),
                       .selectedGameServer = [this] { return SelectedGameServer(); },
                       .schedule = LoadEventSchedule(programFolder_, LogForm.get()),
                       .programFolder = programFolder_,
                       .panel = PanelPicture()};
    TAlarmDlg dialog(this, env, notifier_);
    if (RunAlarmDlg(dialog, AppInfos)) ApplyLook();
  }
  TopmostHoldUntil = OrvTime->CurrentTime();
}

void TCoreForm::RegisterQuestAlarm(int32_t week, int32_t hour, int32_t minute, const std::string& name) {
  TopmostHoldUntil = IncYear(OrvTime->CurrentTime(), 1);
  kw::RegisterQuestAlarm(this, AppInfos.AlarmList, notifier_, OrvTime->ServerCount, week, hour, minute, name);
  TopmostHoldUntil = OrvTime->CurrentTime();
}

}  // namespace kw
