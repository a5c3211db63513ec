/*
 * Builds the pre-alarm popup on the popup base: a black strip with the centred label sits at the
 * top, and the picture is shifted 16 pixels down beneath it. ShowPreAlarm sets the label text and
 * then shows the popup. FormShow loads the background only while the image still holds no pixmap.
 */
#include "clock/alarms/f_alarmprepopupdlg.h"

#include <QLabel>
#include <QPushButton>

#include "clock/face/u_resources.h"
#include "clock/settings/u_appinfos.h"

namespace kw {

// At 200 ms per timer step, 150 steps make the 30 seconds and 300 steps the 60 seconds.
TPreAlarmPop::TPreAlarmPop(TAppInfos& settings, PopupEnv env, QWidget* parent)
    : TPopupBase({.caption = QStringLiteral("まもなく予定の時刻です"),
                  .clientSize = {320, 137},
                  .timerMs = 200,
                  .fadeAt = 150,   // 30 seconds
                  .closeAt = 300,  // 60 seconds
                  .counterCap = 0,
                  .alphaBlend = true,
                  .left = &settings.AlarmpreL,
                  .top = &settings.AlarmpreT},
                 std::move(env), parent) {
  // Leaves the top rows free for the 17-pixel-high label strip.
  Image1->move(0, 16);

  AlarmName = new QLabel(this);
  AlarmName->setObjectName(QStringLiteral("AlarmName"));
  AlarmName->setGeometry(0, 0, 320, 17);
  AlarmName->setAlignment(Qt::AlignCenter);
  AlarmName->setAutoFillBackground(true);
  QPalette palette = AlarmName->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, Qt::white);
  AlarmName->setPalette(palette);
  LetMouseThrough(AlarmName);

  Button1->setText(QStringLiteral("了　解!!"));
  Button1->setGeometry(231, 108, 85, 29);
  // Button1 comes from the base, so the label and picture could cover it; raising keeps it on top.
  Button1->raise();
}

void TPreAlarmPop::ShowPreAlarm(const QString& label) {
  AlarmName->setText(label);
  ShowPopup();
}

void TPreAlarmPop::FormShow() {
  // After the first load the pixmap is no longer null, so later showings skip the resource read.
  if (Image1->pixmap().isNull()) SetPicture(ResourceBitmap("bPreAlarmDialogBG"));
}

}  // namespace kw
