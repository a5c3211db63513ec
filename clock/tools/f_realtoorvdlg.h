// The dialog TRealToOrv ("現実時間から指定"): picks a real date-time in the near future, today
// or tomorrow, directly or by a preset; its caller converts it to game time.
#pragma once

#include <QDialog>
#include <functional>

#include "common/datetime.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace kw {

class TRealToOrv final : public QDialog {
 public:
  // currentTime: the clock's corrected now. The dialog opens on "直接指定する", today, and the
  // current hour and minute.
  TRealToOrv(QWidget* parent, std::function<TDateTime()> currentTime);

  // The picked date-time (seconds 0).
  TDateTime Picked() const { return picked_; }

  void SpeedSelectChange();
  void TimePickerChange();
  void DayPickerClick();

  QComboBox* SpeedSelect;
  QRadioButton *DayToday, *DayTomorrow;
  QButtonGroup* DayPicker;
  QTimeEdit* TimePicker;
  QPushButton *OKBtn, *CancelBtn;

 private:
  // Shows picked_ in the time picker and the day choice without running their handlers.
  void ShowPicked();
  void ApplyOkRule();

  std::function<TDateTime()> currentTime_;
  TDateTime picked_ = 0;
};

}  // namespace kw
