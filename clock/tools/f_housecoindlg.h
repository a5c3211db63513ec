// The extension calculator THouseCoinDlg ("土地利用期限延長ダイアログ"): the land type and the
// number of coins give the days to extend, or the user sets the days on their own slider.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSlider;

namespace kw {

class THouseCoinDlg : public QDialog {
  Q_OBJECT
 public:
  explicit THouseCoinDlg(QWidget* parent = nullptr);

  // The days to extend by: the days slider's position.
  int Days() const;

  // Land type or coins changed: the days follow the coins at the type's rate.
  void ParamChange();
  void AddDaysBarChange();

  QComboBox* LandType = nullptr;
  QSlider* CoinNumBar = nullptr;
  QLineEdit* CoinNum = nullptr;
  QSlider* AddDaysBar = nullptr;
  QLineEdit* AddDays = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace kw
