// The clock window's announcements: alarms, time signal, chaos alarms, land deadlines and
// maintenance alerts, called from the tick. The evaluation decides; this file only shows,
// plays and balloons what it announces.
#include <QGuiApplication>
#include <QScreen>

#include "clock/alarms/f_alarmpopupdlg.h"
#include "clock/alarms/f_alarmprepopupdlg.h"
#include "clock/alarms/f_chaospopupdlg.h"
#include "clock/alarms/f_housepopupdlg.h"
#include "clock/alarms/u_alarmcheck.h"
#include "clock/alarms/u_alarmnotices.h"
#include "clock/alarms/u_foreground.h"
#include "clock/face/u_resources.h"
#include "clock/engine/u_orvtime.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/window/f_coreform.h"
#include "platform/balloons.h"

namespace kw {

// Announces alarms for the tick: four popups, the balloon and snooze notices, and the evaluation
// Check. StartFiring builds all of this once, and until then each forwarding method on the window
// does nothing. Check calls back into Firing as its AlarmAnnouncer. Firing plays the sounds,
// forwards the balloons to Notices and shows the popups, and after every popup except the chaos
// one it has the window apply its look again. The popups share one PopupEnv. It gives them the
// clock's monitor, a way to stop sound and the foreground-window memory.
struct TCoreForm::Firing final : AlarmAnnouncer {
  explicit Firing(TCoreForm& form)
      : form(form),
        foreground(MakeForegroundWindows()),
        env{.clockMonitor = [&form] {
              // The clock's own screen is used first, then the primary screen when the window has
              // none yet. With neither, the result is an empty rectangle.
              const QScreen* s = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
              return s ? s->geometry() : QRect();
            },
            .stopSound = [] { StopSound(); },
            .foreground = foreground.get()},
        AlarmPop(form.AppInfos, env),
        PreAlarmPop(form.AppInfos, env),
        ChaosPop(form.AppInfos, env),
        HousePop(env),
        Notices(*form.balloons_, [&form] { return form.OrvTime ? form.OrvTime->CurrentTime() : form.clock_.Now(); },
                [] { StopSound(); }),
        Check(*form.OrvTime, form.AppInfos, *this, [&form] { return form.SelectedGameServer(); }, form.programFolder_) {}

  // Each sound is remembered with how to play it again, for a notice put off.
  void PlaySoundFile(const std::string& path) override { Play([path] { kw::PlaySoundFile(path); }); }
  void PlaySoundEvent(int32_t event) override {
    // Because settings is captured by reference, a replay uses SENumber as it is when replayed,
    // not as it was at first play.
    Play([&settings = form.AppInfos, event] { kw::PlaySoundEvent(event, settings.SENumber); });
  }
  void Beep() override { Play([] { PlayBeep(); }); }
  void Play(const std::function<void()>& sound) {
    sound();
    Notices.SoundStarted(sound);
  }
  void ShowAlarmPopup(int32_t index) override {
    AlarmPop.ShowAlarm(index);
    form.ApplyLook();
  }
  // The alarm index is ignored; the popup shows only the label.
  void ShowPreAlarmPopup(int32_t, const std::string& label) override {
    PreAlarmPop.ShowPreAlarm(QString::fromStdString(label));
    form.ApplyLook();
  }
  void ShowChaosPopup(const std::string& message, const std::string& background) override {
    ChaosPop.ShowChaos(QString::fromStdString(message), ResourceBitmap(background.c_str()));
  }
  void ShowLandPopup(const QImage& picture) override {
    HousePop.ShowLand(picture);
    form.ApplyLook();
  }
  void ShowBalloon(BalloonKind kind, const std::string& title, const std::string& text, BalloonUse use) override {
    Notices.Show(kind, title, text, use);
  }

  TCoreForm& form;
  // Members are built in declaration order, so this order matters: env takes foreground.get(), the
  // popups take env, and Check takes this object as its announcer.
  std::unique_ptr<ForegroundWindows> foreground;
  PopupEnv env;
  TAlarmPop AlarmPop;
  TPreAlarmPop PreAlarmPop;
  TChaosPop ChaosPop;
  THousePop HousePop;
  TAlarmNotices Notices;
  TAlarmCheck Check;
};

// This is defined here, where Firing is complete, so that the header's unique_ptr can delete it
// through a plain function pointer.
void TCoreForm::DeleteFiring(Firing* firing) { delete firing; }

void TCoreForm::StartFiring() {
  WriteLog(":Alarm Popups Setup\r");
  // The constructor dereferences OrvTime and balloons_ at once, so both must already exist.
  firing_.reset(new Firing(*this));
}

void TCoreForm::StartAlarmEvaluation() {
  if (firing_) firing_->Check.Start();
}

void TCoreForm::HidePopups() {
  if (!firing_) return;
  for (TPopupBase* popup : std::initializer_list<TPopupBase*>{&firing_->AlarmPop, &firing_->PreAlarmPop,
                                                             &firing_->ChaosPop, &firing_->HousePop})
    popup->Dismiss();
}

void TCoreForm::CheckLandDeadlines() {
  if (firing_) firing_->Check.CheckLandDeadlines();
}

void TCoreForm::CheckAlarms() {
  if (!firing_) return;
  // Notices that were put off are checked before this tick's alarms are evaluated.
  firing_->Notices.CheckSnoozes();
  firing_->Check.CheckAlarms();
}

void TCoreForm::CheckChaosAlarms() {
  if (firing_) firing_->Check.CheckChaosAlarms();
}

void TCoreForm::MaintenanceAlert(int32_t oldState, int32_t newState) {
  if (firing_) firing_->Check.MaintenanceAlert(oldState, newState);
}

}  // namespace kw
