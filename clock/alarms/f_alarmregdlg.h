// The quick registration TAlarmRegDlg ("クエスト時刻のアラーム登録"): the quest time table turns
// a quest's start or end into an alarm for the game client's server, asking only how it
// announces itself.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "clock/settings/u_alarmrecord.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kw {

class UserNotifier;

class TAlarmRegDlg final : public QDialog {
 public:
  // The game time to register as received: weekday 0..6 or 7 (every day), hour (also 24 or
  // more) and minute.
  TAlarmRegDlg(QWidget* parent, int32_t week, int32_t hour, int32_t minute);

  QLabel* Label3;
  QCheckBox *sPopupDlgSW, *sRepSW;
  QListWidget* sAlarmPreCall;
  QPushButton *OKBtn, *CancelBtn;
};

// Runs the quick registration and appends the finished alarm to list on "登録". A full list is
// refused with the alarm dialog's limit warning, before anything is asked. True when appended.
bool RegisterQuestAlarm(QWidget* parent, std::vector<AList>& list, UserNotifier& notifier, int32_t serverCount,
                        int32_t week, int32_t hour, int32_t minute, const std::string& name);

}  // namespace kw
