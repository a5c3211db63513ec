// The manual clock adjustment TTimeAdjustDlg ("手動時刻合わせ"): the player sets a game time a
// little ahead and presses "更　新" the moment the game client shows it; that instant becomes
// the server's new time base, which can then be sent to the clock server.
#pragma once

#include <QPixmap>

#include "clock/tools/u_timeadjust.h"
#include "clock/widgets/f_paneldialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QLineEdit;

namespace kw {

class TUpDown;

class TTimeAdjustDlg : public TPanelDialog {
  Q_OBJECT
 public:
  // lastUpdate: the time of the last accepted remote update, kept up to date by the dialog.
  TTimeAdjustDlg(TimeAdjustEnv env, TDateTime& lastUpdate, const QPixmap& panel = {}, QWidget* parent = nullptr);

  int32_t Server() const;
  void SelectServer(int32_t server);
  TAdjustFields Fields() const;
  void SetFields(const TAdjustFields& f);

  void tAdjustServerSelect();
  void Adjusted();
  void AdjustTime_Pos();
  void OKBtnClick();
  void RemoteUpdateBtnClick();
  void Button1Click();
  void Button2Click();
  void Label6Click();

  QComboBox* tAdjustServer = nullptr;
  QComboBox* tAdjustMWeek = nullptr;
  QLineEdit* Edit4 = nullptr;  // the hour, shown by tAdjustMHour
  TUpDown* tAdjustMHour = nullptr;
  QLineEdit* Edit5 = nullptr;  // the minute, shown by tAdjustMMin
  TUpDown* tAdjustMMin = nullptr;
  QLabel* RealBaseTimeLabel = nullptr;
  QCheckBox* t500msSup = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* RemoteUpdateBtn = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TTimeAdjust adjust_;
  TDateTime& lastUpdate_;
  QLabel* label6_ = nullptr;
  bool filling_ = false;  // fields being set by the program: no carries
  bool placed_ = false;
};

}  // namespace kw
