/*
 * Builds the dialog that keeps three controls in step with one value, picked_. A preset in
 * SpeedSelect replaces picked_ outright, an edit of the time keeps picked_'s date and swaps in the
 * new hour and minute, and a day choice moves picked_ onto today or tomorrow. After each change
 * the other controls are updated with their signals blocked, so their handlers do not run again.
 * After an edit OK follows RealToOrvAllowed; a preset turns it on.
 */
#include "clock/tools/f_realtoorvdlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "clock/tools/u_realtoorv.h"
#include "clock/widgets/u_dialogbuttons.h"
#include "clock/widgets/u_windowmodal.h"

namespace kw {

TRealToOrv::TRealToOrv(QWidget* parent, std::function<TDateTime()> currentTime)
    : QDialog(parent), currentTime_(std::move(currentTime)) {
  setObjectName(QStringLiteral("RealToOrv"));
  setWindowTitle(QStringLiteral("現実時間から指定"));
  MakeWindowModal(*this);

  SpeedSelect = new QComboBox;
  SpeedSelect->setObjectName(QStringLiteral("SpeedSelect"));
  // The index of an item is what RealToOrvPresetTime receives, so the order matters; index 0 is
  // the direct entry that TimePickerChange falls back to.
  for (const char* item : {"直接指定する", "今から約３分後", "今から約５分後", "今から約１０分後", "今から約１５分後",
                           "今から約２０分後", "今から約３０分後", "今から約４５分後", "今から約１時間後"})
    SpeedSelect->addItem(QString::fromUtf8(item));

  auto* dayBox = new QGroupBox;
  dayBox->setObjectName(QStringLiteral("DayPicker"));
  DayToday = new QRadioButton(QStringLiteral("今日"));
  DayToday->setObjectName(QStringLiteral("DayToday"));
  DayTomorrow = new QRadioButton(QStringLiteral("明日"));
  DayTomorrow->setObjectName(QStringLiteral("DayTomorrow"));
  DayPicker = new QButtonGroup(this);
  DayPicker->addButton(DayToday, 0);
  DayPicker->addButton(DayTomorrow, 1);
  auto* dayRow = new QHBoxLayout(dayBox);
  dayRow->addWidget(DayToday);
  dayRow->addWidget(DayTomorrow);

  TimePicker = new QTimeEdit;
  TimePicker->setObjectName(QStringLiteral("TimePicker"));
  TimePicker->setDisplayFormat(QStringLiteral("HH:mm"));

  auto* note = new QLabel(QStringLiteral("時間変換の制限により、現実時間で 10 時間 4 分以上未来の時刻は指定できません。"));
  note->setObjectName(QStringLiteral("Label1"));
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: red"));

  auto* top = new QVBoxLayout(this);
  top->addWidget(SpeedSelect);
  auto* pickRow = new QHBoxLayout;
  pickRow->addWidget(dayBox);
  pickRow->addWidget(TimePicker);
  top->addLayout(pickRow);
  top->addWidget(note);
  QHBoxLayout* buttons = OkCancelRow(this, OKBtn, CancelBtn);
  top->addLayout(buttons);
  setFixedWidth(300);

  // Opens on "直接指定する", today, the current hour and minute.
  picked_ = RealToOrvPresetTime(currentTime_(), 0);
  ShowPicked();

  connect(SpeedSelect, &QComboBox::currentIndexChanged, this, [this] { SpeedSelectChange(); });
  connect(TimePicker, &QTimeEdit::timeChanged, this, [this] { TimePickerChange(); });
  connect(DayPicker, &QButtonGroup::idClicked, this, [this] { DayPickerClick(); });
}

void TRealToOrv::ShowPicked() {
  // Only the time picker needs blocking: its setTime would run TimePickerChange and reset the
  // preset to 0, while setChecked on a day button emits no idClicked.
  const QSignalBlocker blockTime(TimePicker);
  const DateTimeParts p = DecodeDateTime(picked_);
  TimePicker->setTime(QTime(p.hour, p.minute));
  // The day index is used as a button id, so it must be 0 or 1 as given to addButton above.
  DayPicker->button(RealToOrvDayIndex(picked_, currentTime_()))->setChecked(true);
}

void TRealToOrv::ApplyOkRule() { OKBtn->setEnabled(RealToOrvAllowed(picked_, currentTime_())); }

void TRealToOrv::SpeedSelectChange() {
  picked_ = RealToOrvPresetTime(currentTime_(), SpeedSelect->currentIndex());
  ShowPicked();
  // A preset's time is always in reach (the current minute, as when the dialog opens, or up
  // to an hour ahead): OK is on. The OK rule is for edits.
  OKBtn->setEnabled(true);
}

void TRealToOrv::TimePickerChange() {
  const QTime t = TimePicker->time();
  const TDateTime now = currentTime_();
  // Example: on date D with 23:45 chosen, picked_ becomes D plus (23*60+45)*60000 = 85,500,000 ms;
  // the seconds are always 0.
  picked_ = FromMs(ToMs(DateOf(picked_)) + (t.hour() * 60 + t.minute()) * 60000LL);
  // Now is read afresh, so the day choice follows if midnight has passed since picked_ was last
  // set.
  DayPicker->button(RealToOrvDayIndex(picked_, now))->setChecked(true);
  ApplyOkRule();
  // Blocked so the index change does not run SpeedSelectChange, which would replace the edited
  // time by a preset; index 0 marks the time as entered directly.
  const QSignalBlocker blockPreset(SpeedSelect);
  SpeedSelect->setCurrentIndex(0);
}

void TRealToOrv::DayPickerClick() {
  // checkedId is -1 when no button is checked; anything but 1 counts as today.
  picked_ = RealToOrvOnDay(picked_, currentTime_(), DayPicker->checkedId() == 1 ? 1 : 0);
  ApplyOkRule();
}

}  // namespace kw
