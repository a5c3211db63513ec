// The clock window's player tools: the time converter and the mini timer.
#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/tools/f_timecalc.h"
#include "clock/tools/f_timerform.h"
#include "clock/widgets/u_windowplace.h"
#include "clock/window/f_coreform.h"
#include "common/tick_path.h"

namespace kw {

void TCoreForm::WindowDeleter::operator()(TTimeCalcForm* form) const { delete form; }
void TCoreForm::WindowDeleter::operator()(TTimerForm* form) const { delete form; }

void TCoreForm::CreatePlayerTools() {
  TimeCalcForm.reset(new TTimeCalcForm(*OrvTime, SelectedGameServer(), notifier_));
  TimerForm.reset(new TTimerForm(programFolder_, clock_));
  face_->Hooks.TimerActive = [this] { return TimerForm && TimerForm->IsActive(); };
  TimerForm->ActiveChanged = [this] { RecheckFace(); };
}

// The timer's keys are written now, before a restart's new process can read them.
void TCoreForm::ClosePlayerTools() {
  if (TimerForm) {
    TimerForm->hide();
    TimerForm->SaveSettings();
  }
  if (TimeCalcForm) TimeCalcForm->hide();
}

KW_TICK_PATH bool TCoreForm::TimeCalcVisible() const { return TimeCalcForm && TimeCalcForm->isVisible(); }

void TCoreForm::mTimeCalcClick() {
  if (!TimeCalcForm) return;
  BringToFront(*TimeCalcForm);
}

void TCoreForm::M2Click() {
  if (!TimerForm) return;
  BringToFront(*TimerForm);
}

}  // namespace kw
