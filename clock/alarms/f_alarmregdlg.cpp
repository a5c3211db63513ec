/*
 * Builds the quick registration dialog and runs it for the quest time table. RegisterQuestAlarm
 * first checks that the list has room, then shows the dialog. On acceptance it builds the record
 * with QuickAlarmRecord from the given game time, the name, the two switches and the pre-call row,
 * and appends it to the caller's list. The dialog itself only collects those three choices and
 * never touches the list.
 */
#include "clock/alarms/f_alarmregdlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "clock/alarms/u_alarmedit.h"
#include "clock/widgets/u_dialogbuttons.h"
#include "clock/widgets/u_windowmodal.h"
#include "platform/qt_text.h"
#include "platform/user_notifier.h"

namespace kw {

TAlarmRegDlg::TAlarmRegDlg(QWidget* parent, int32_t week, int32_t hour, int32_t minute) : QDialog(parent) {
  setObjectName(QStringLiteral("AlarmRegDlg"));
  setWindowTitle(QStringLiteral("クエスト時刻のアラーム登録"));
  // The window stays on top and is window-modal.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  MakeWindowModal(*this);

  Label3 = new QLabel(QtLineEnds(QuickRegisterLabel(week, hour, minute)));
  Label3->setObjectName(QStringLiteral("Label3"));
  QFont bold = Label3->font();
  bold.setBold(true);
  bold.setPixelSize(13);
  Label3->setFont(bold);

  sPopupDlgSW = new QCheckBox(QStringLiteral("お知らせダイアログも表示する"));
  sPopupDlgSW->setObjectName(QStringLiteral("sPopupDlgSW"));
  sPopupDlgSW->setToolTip(QStringLiteral("音だけでなく画面上にダイアログでお知らせします"));
  sRepSW = new QCheckBox(QStringLiteral("リピートさせる"));
  sRepSW->setObjectName(QStringLiteral("sRepSW"));
  sRepSW->setToolTip(QStringLiteral("繰り返し同じ条件でアラームを作動させたい時に使います"));

  sAlarmPreCall = new QListWidget;
  sAlarmPreCall->setObjectName(QStringLiteral("sAlarmPreCall"));
  sAlarmPreCall->addItem(QStringLiteral("予告しない"));
  // Row 0 means no notice, and rows 1 to kPreCallChoices-1 show PreCallMinutes(i). The selected
  // row index is therefore the pre-call choice passed on to the record.
  for (int32_t i = 1; i < kPreCallChoices; ++i)
    sAlarmPreCall->addItem(QStringLiteral("%1分前にお知らせ").arg(PreCallMinutes(i)));
  sAlarmPreCall->setCurrentRow(0);
  // The height fits exactly kPreCallChoices rows plus the top and bottom frame, so every choice
  // shows without scrolling. For example, 16-pixel rows with 4 choices and a 1-pixel frame give
  // 66.
  sAlarmPreCall->setFixedHeight(sAlarmPreCall->sizeHintForRow(0) * kPreCallChoices + 2 * sAlarmPreCall->frameWidth());

  auto* top = new QVBoxLayout(this);
  top->addWidget(Label3);
  top->addWidget(sPopupDlgSW);
  top->addWidget(sRepSW);
  top->addWidget(sAlarmPreCall);
  QHBoxLayout* buttons = OkCancelRow(this, OKBtn, CancelBtn, QStringLiteral("登録"));
  top->addLayout(buttons);
  setFixedWidth(280);
}

bool RegisterQuestAlarm(QWidget* parent, std::vector<AList>& list, UserNotifier& notifier, int32_t serverCount,
                        int32_t week, int32_t hour, int32_t minute, const std::string& name) {
  // The settings file keeps no more than the limit, so an alarm past it would be lost.
  if (!CanAddAlarm(list)) {
    notifier.ShowMessage(kAlarmLimitWarning, NoticeKind::Warning);
    return false;
  }
  TAlarmRegDlg dialog(parent, week, hour, minute);
  // A rejected or closed dialog returns before anything is appended, so the list is unchanged.
  if (dialog.exec() != QDialog::Accepted) return false;
  // The record is built only from the dialog's state after exec, so the dialog must stay alive
  // until here.
  list.push_back(QuickAlarmRecord(week, hour, minute, name, dialog.sPopupDlgSW->isChecked(),
                                  dialog.sRepSW->isChecked(), std::max(0, dialog.sAlarmPreCall->currentRow()),
                                  serverCount));
  return true;
}

}  // namespace kw
