// The clock window's alarm commands: the alarm list dialog and the quick registration.
#include "clock/alarms/f_alarmdlg.h"
#include "clock/alarms/f_alarmregdlg.h"
#include "clock/engine/u_orvtime.h"
#include "clock/window/f_coreform.h"
#include "clock/window/f_logwindow.h"

namespace kw {

// Both commands hold the always-on-top upkeep back while their box is open. The alarm dialog gets
// the game time, the selected-server lookup, the event schedule read from the program folder and
// the panel picture, and the whole look is applied again when RunAlarmDlg returns true.
void TCoreForm::mAlarmSetupClick() {
  const TopmostHold hold = HoldTopmost();
  AlarmEditorEnv env{.orv = OrvTime.get(),
                     .selectedGameServer = [this] { return SelectedGameServer(); },
                     .schedule = LoadEventSchedule(programFolder_, LogForm.get()),
                     .programFolder = programFolder_,
                     .panel = PanelPicture()};
  TAlarmDlg dialog(this, env, notifier_);
  if (RunAlarmDlg(dialog, AppInfos)) ApplyLook();
}

void TCoreForm::RegisterQuestAlarm(int32_t week, int32_t hour, int32_t minute, const std::string& name) {
  const TopmostHold hold = HoldTopmost();
  // The work goes to the free function of the same name, which is given the alarm list and the
  // game's server count.
  kw::RegisterQuestAlarm(this, AppInfos.AlarmList, notifier_, OrvTime->ServerCount, week, hour, minute, name);
}

}  // namespace kw
