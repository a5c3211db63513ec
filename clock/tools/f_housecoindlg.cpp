/*
 * Builds the coin extension calculator and keeps its fields in step. A change of land type or coin
 * count sets the days slider from CoinExtendDays. A change of the days slider, whether from that
 * or from the user, only rewrites the number shown beside it. Days reads the slider, so a value
 * set by hand stands until the type or the coins change again.
 */
#include "clock/tools/f_housecoindlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "clock/tools/u_landlist.h"
#include "clock/widgets/u_dialogbuttons.h"
#include "clock/widgets/u_formtext.h"
#include "clock/widgets/u_windowmodal.h"

namespace kw {
namespace {

// A display-only number box: read-only, never focused, right-aligned and 21 pixels high.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(Q(name));
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  e->setGeometry(x, y, w, 21);
  return e;
}

}  // namespace

THouseCoinDlg::THouseCoinDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HouseCoinDlg"));
  setWindowTitle(Q("土地利用期限延長ダイアログ"));
  // A fixed-size dialog: a title and a close box, nothing to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  MakeWindowModal(*this);
  setFixedSize(313, 214);

  PlacedLabel(this, "土地利用期限アラームを延長します。", 8, 6, 297, 16);
  auto* note = PlacedLabel(this, "土地の種類とコイン枚数を指定、もしくは延長日数をスライダーで指定してください。", 8, 24, 297, 32);
  note->setWordWrap(true);

  PlacedLabel(this, "土地の種類", 8, 66, 80, 20);
  LandType = new QComboBox(this);
  LandType->setObjectName(QStringLiteral("LandType"));
  LandType->setToolTip(Q("土地の種類を選択"));
  LandType->setGeometry(96, 64, 209, 22);
  for (const char* name : kLandTypeNames) LandType->addItem(Q(name));
  LandType->setCurrentIndex(0);

  PlacedLabel(this, "コイン枚数", 8, 98, 80, 20);
  CoinNumBar = new QSlider(Qt::Horizontal, this);
  CoinNumBar->setObjectName(QStringLiteral("CoinNumBar"));
  CoinNumBar->setToolTip(Q("コイン枚数を１～１８枚の間で指定"));
  // Page step 1 makes a click beside the handle move by a single coin.
  CoinNumBar->setRange(kMinCoins, kMaxCoins);
  CoinNumBar->setPageStep(1);
  CoinNumBar->setGeometry(96, 96, 150, 24);
  CoinNum = ReadOnlyField(this, "CoinNum", 250, 97, 36);
  PlacedLabel(this, "枚", 290, 98, 16, 20);

  PlacedLabel(this, "延長日数", 8, 132, 80, 20);
  AddDaysBar = new QSlider(Qt::Horizontal, this);
  AddDaysBar->setObjectName(QStringLiteral("AddDaysBar"));
  AddDaysBar->setRange(kMinExtendDays, kMaxExtendDays);
  AddDaysBar->setTickPosition(QSlider::TicksBelow);
  AddDaysBar->setTickInterval(10);
  // The page step equals the tick interval, so each click beside the handle jumps one tick of ten
  // days.
  AddDaysBar->setPageStep(10);
  AddDaysBar->setGeometry(96, 128, 150, 30);
  AddDays = ReadOnlyField(this, "AddDays", 250, 131, 36);
  QFont bold = AddDays->font();
  bold.setBold(true);
  AddDays->setFont(bold);
  PlacedLabel(this, "日", 290, 132, 16, 20);

  const OkCancelButtons buttons = MakeOkCancel(this);
  buttons.ok->setGeometry(136, 178, 81, 27);
  buttons.cancel->setGeometry(224, 178, 81, 27);

  connect(LandType, &QComboBox::currentIndexChanged, this, [this] { ParamChange(); });
  connect(CoinNumBar, &QSlider::valueChanged, this, [this] { ParamChange(); });
  connect(AddDaysBar, &QSlider::valueChanged, this, [this] { AddDaysBarChange(); });
  CoinNumBar->setValue(kMinCoins);
  // setValue emits valueChanged only on a real change, and the slider may already sit at the
  // minimum, so the fields are filled explicitly here.
  ParamChange();
  LandType->setFocus();
}

int THouseCoinDlg::Days() const { return AddDaysBar->value(); }

void THouseCoinDlg::ParamChange() {
  CoinNum->setText(QString::number(CoinNumBar->value()));
  // The slider clamps the computed days into its range. The explicit AddDaysBarChange covers the
  // case where the value did not change and no signal came.
  AddDaysBar->setValue(CoinExtendDays(LandType->currentIndex(), CoinNumBar->value()));
  AddDaysBarChange();
}

void THouseCoinDlg::AddDaysBarChange() { AddDays->setText(QString::number(AddDaysBar->value())); }

void THouseCoinDlg::showEvent(QShowEvent* event) {
  // Every showing recomputes the days from type and coins, dropping any value set by hand before.
  ParamChange();
  QDialog::showEvent(event);
}

}  // namespace kw
