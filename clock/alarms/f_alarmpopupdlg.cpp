/*
 * Builds the alarm popup on the shared popup base and draws the chosen alarm's caption onto its
 * background whenever the form is shown. ShowAlarm only records which alarm to show, and only
 * while the popup is hidden; FormShow then looks that index up in the clock's live alarm list.
 */
#include "clock/alarms/f_alarmpopupdlg.h"

#include <QPushButton>

#include "clock/face/abitmap_etcs.h"
#include "clock/face/u_resources.h"
#include "clock/settings/u_appinfos.h"

namespace kw {

// The limits are counted in 200 ms timer steps: 900 steps make the 3 minutes and 18000 the hour.
// Left and top point into the clock's settings.
TAlarmPop::TAlarmPop(TAppInfos& settings, PopupEnv env, QWidget* parent)
    : TPopupBase({.caption = QStringLiteral("時間になりました"),
                  .clientSize = {317, 125},
                  .timerMs = 200,
                  .fadeAt = 900,     // 3 minutes
                  .closeAt = 18000,  // 1 hour
                  .counterCap = 0,
                  .alphaBlend = true,
                  .left = &settings.AlarmpopL,
                  .top = &settings.AlarmpopT},
                 std::move(env), parent),
      alarms_(settings.AlarmList) {
  Button1->setText(QStringLiteral("了　解"));
  Button1->setGeometry(232, 96, 85, 29);
}

void TAlarmPop::ShowAlarm(int32_t index) {
  // Because the index stays unchanged while the popup is visible, a redraw still shows the first
  // alarm's caption.
  if (!isVisible()) index_ = index;
  ShowPopup();
}

// The background afresh, and the caption of the alarm when it is still in the list.
void TAlarmPop::FormShow() {
  // Reloading the resource gives a clean background, so the previous showing's caption is not
  // drawn over again.
  picture_ = ResourceBitmap("bAlarmDialogBG");
  // The bounds check catches an alarm that was deleted, or a list that shrank, after ShowAlarm.
  // Such an index leaves the bare background.
  if (index_ >= 0 && index_ < static_cast<int32_t>(alarms_.size())) {
    TFont font;
    font.Name = QStringLiteral("MS UI Gothic");
    font.Height = 16;
    font.Bold = true;
    font.Color = Rgb(255, 255, 255);
    // Draws white bold text with a black outline at (8, 104) into picture_ itself, which Picture()
    // then returns.
    EffectTextOut(kEffectOutline, 8, 104, QString::fromStdString(alarms_[index_].Caption), font, Rgb(0, 0, 0),
                  picture_);
  }
  SetPicture(picture_);
}

}  // namespace kw
