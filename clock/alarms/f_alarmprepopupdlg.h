// The pre-alarm popup: "the set time is near", its label above the picture.
#pragma once

#include "clock/alarms/f_popupbase.h"

namespace kw {

struct TAppInfos;

class TPreAlarmPop final : public TPopupBase {
  Q_OBJECT
 public:
  TPreAlarmPop(TAppInfos& settings, PopupEnv env, QWidget* parent = nullptr);

  // Sets the label (also on a visible popup) and shows the popup.
  void ShowPreAlarm(const QString& label);

  QLabel* AlarmName = nullptr;

 protected:
  // The picture is read at the first showing: most sessions never show this popup.
  void FormShow() override;
};

}  // namespace kw
