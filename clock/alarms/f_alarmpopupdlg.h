// The alarm popup: "it is time", with the alarm's caption drawn on its picture.
#pragma once

#include <vector>

#include "clock/alarms/f_popupbase.h"

namespace kw {

struct AList;
struct TAppInfos;

class TAlarmPop final : public TPopupBase {
  Q_OBJECT
 public:
  // The alarm list and the position settings are the clock's; they must outlive the popup.
  TAlarmPop(TAppInfos& settings, PopupEnv env, QWidget* parent = nullptr);

  // Shows the alarm at index of the alarm list; a visible popup only comes forward and keeps
  // the caption it shows.
  void ShowAlarm(int32_t index);
  // The picture as drawn at the last showing.
  QImage Picture() const { return picture_; }

 protected:
  void FormShow() override;

 private:
  const std::vector<AList>& alarms_;
  int32_t index_ = 0;
  QImage picture_;
};

}  // namespace kw
