// The alarm editor TAlarmSetupDlg ("Orvアラーム設定"): every field of one alarm, with the
// weekday and time typed, taken from a quest of the schedule files or from a real date-time.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "clock/alarms/u_alarmedit.h"
#include "clock/alarms/u_eventschedule.h"
#include "clock/widgets/f_paneldialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kw {

class TOrvTime;

// What the editor works with besides the record.
struct AlarmEditorEnv {
  const TOrvTime* orv = nullptr;  // server names, now and the game time of a real time
  std::function<int32_t()> selectedGameServer;
  std::vector<TScheduleEntry> schedule;  // the pick list's entries
  std::string programFolder;            // where the sound file dialog starts
  QPixmap panel;
};

class TAlarmSetupDlg final : public TPanelDialog {
 public:
  TAlarmSetupDlg(QWidget* parent, const AlarmEditorEnv& env);

  // Shows the values; an empty name shows the placeholder.
  void SetValues(const AlarmEditorValues& values);
  // The values as the controls hold them; the placeholder is no name.
  AlarmEditorValues Values() const;

  // Asks for a sound file; an empty answer means cancelled. A file dialog unless replaced.
  std::function<QString(const QString& startFolder)> askSoundFile;

  void bLoadClick();
  void QTTPickClick(int32_t tag);
  void TimesetFromRealTimeClick();
  void sAlarmPreCallSelect();
  // "..." and "標準" of the alarm sound (1, 2) and of the pre-notice sound (3, 4).
  void SoundButtonClick(int button);

  QLineEdit* sAlarmCaption;
  QComboBox *sAlarmServer, *sAlarmWeek, *sAlarmH, *sAlarmM, *sAlarmPreCall;
  QPushButton *bLoad, *TimesetFromRealTime;
  QCheckBox *sAlarmActiveSW, *sAlarmReSet, *sAlarmDlgPop;
  QLineEdit *sAlarmmySound, *sAlarmmyPreSound;
  QPushButton *Button1, *Button2, *Button3, *Button4;
  QLabel* preSoundLabel;
  QMenu* QTTPick;
  QPushButton *OKBtn, *CancelBtn;

 private:
  AlarmEditorEnv env_;
};

}  // namespace kw
