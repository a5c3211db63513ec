/*
 * Builds the manual adjustment on fixed geometry and leaves every rule to adjust_: the dialog only
 * reads and writes the weekday, hour and minute fields and asks adjust_ whether they may be
 * applied or sent. Choosing a server or pressing "戻す" reloads that server's base fields, "推定時刻引用"
 * loads its current ones, and any user change rechecks the two buttons through Adjusted. SetFields
 * raises filling_ so its own writes start no carry or recheck; each of its callers runs Adjusted
 * afterwards itself.
 */
#include "clock/tools/f_timeadjustdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "clock/engine/u_orvtime.h"
#include "clock/widgets/u_formtext.h"
#include "clock/widgets/u_updown.h"

namespace kw {
namespace {

// A read-only number with a horizontal up-down whose arrows step it one beyond its field (-1
// and 24 or 60), so the carry into the next field can happen.
TUpDown* UpDown(QWidget* parent, QLineEdit*& edit, const char* editName, const char* name, int maximum,
                const char* hint, int x, int y) {
  edit = new QLineEdit(parent);
  edit->setObjectName(Q(editName));
  edit->setToolTip(Q(hint));
  edit->setGeometry(x, y, 28, 22);
  // The range goes one past each end so an arrow can step out of the field: a minute of 59 stepped
  // up reads 60, valueChanged runs AdjustTime_Pos, and the fields are replaced by
  // CarryAdjustFields' result.
  auto* s = new TUpDown(edit, -1, maximum, parent);
  s->setObjectName(Q(name));
  s->setToolTip(Q(hint));
  s->setGeometry(x + 28, y, 24, 22);
  return s;
}

}  // namespace

TTimeAdjustDlg::TTimeAdjustDlg(TimeAdjustEnv env, TDateTime& lastUpdate, const QPixmap& panel, QWidget* parent)
    : TPanelDialog(parent, panel, 2), adjust_(env), lastUpdate_(lastUpdate) {
  setObjectName(QStringLiteral("TimeAdjustDlg"));
  setWindowTitle(Q("手動時刻合わせ"));
  // A fixed-size dialog: a title and a close box, nothing to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(400, 262);

  PlacedLabel(this, "サーバー", 8, 8, 120, 16);
  tAdjustServer = new QComboBox(this);
  tAdjustServer->setObjectName(QStringLiteral("tAdjustServer"));
  tAdjustServer->setToolTip(Q("時計合わせの対象となるサーバを選択します"));
  tAdjustServer->setGeometry(8, 24, 160, 22);
  // Lists at most the smaller of ServerCount and the size of Servers.
  for (int32_t i = 0; i < env.orv.ServerCount && i < static_cast<int32_t>(env.orv.Servers.size()); ++i)
    tAdjustServer->addItem(QString::fromStdString(env.orv.ServerName(i)));

  auto* group = new QGroupBox(Q("Orv内の基準時刻"), this);
  group->setGeometry(8, 52, 274, 86);
  tAdjustMWeek = new QComboBox(group);
  tAdjustMWeek->setObjectName(QStringLiteral("tAdjustMWeek"));
  tAdjustMWeek->setToolTip(Q("曜日を選択します"));
  tAdjustMWeek->setGeometry(8, 22, 80, 22);
  // The combo index 0..6 is the weekday Fields returns, with no translation.
  for (int32_t d = 0; d < 7; ++d) tAdjustMWeek->addItem(QString::fromStdString(TOrvTime::WeekdayName(d)));
  tAdjustMHour = UpDown(group, Edit4, "Edit4", "tAdjustMHour", 24, "時を設定します", 96, 22);
  PlacedLabel(group, "時", 150, 25, 16, 16);
  tAdjustMMin = UpDown(group, Edit5, "Edit5", "tAdjustMMin", 60, "分を設定します", 170, 22);
  PlacedLabel(group, "分", 224, 25, 16, 16);
  PlacedLabel(group, "リアル基準時刻", 8, 56, 90, 16);
  RealBaseTimeLabel = PlacedLabel(group, "", 100, 56, 170, 16);
  RealBaseTimeLabel->setObjectName(QStringLiteral("RealBaseTimeLabel"));

  const char* hint500 = "「更新」ボタンを押すタイミングに500msの補正をかけ、人間の反射神経による遅延を相殺します";
  t500msSup = new QCheckBox(this);
  t500msSup->setObjectName(QStringLiteral("t500msSup"));
  t500msSup->setToolTip(Q(hint500));
  t500msSup->setGeometry(12, 144, 18, 18);
  label6_ = PlacedLabel(this, "-500ms補正", 32, 145, 100, 16);
  label6_->setObjectName(QStringLiteral("Label6"));
  label6_->setToolTip(Q(hint500));
  // The filter turns a release on the label into a toggle of the checkbox, so the label acts as
  // the checkbox's text.
  label6_->installEventFilter(this);

  PlacedLabel(this, "●時計の合わせ方", 8, 170, 200, 16);
  auto* how = PlacedLabel(this,
                   "まず少し先のOrv時刻を上に設定しておき、その時刻とOrv（クライアント）の時計が"
                   "一致した瞬間に「更新」ボタンをクリックして下さい。",
                   16, 186, 376, 44);
  how->setWordWrap(true);
  how->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto button = [this](const char* name, const char* text, const char* hint, int y) {
    auto* b = new QPushButton(Q(text), this);
    b->setObjectName(Q(name));
    b->setToolTip(Q(hint));
    b->setGeometry(290, y, 102, 25);
    return b;
  };
  OKBtn = button("OKBtn", "更　新(&U)", "画面の時刻情報を適用します", 8);
  OKBtn->setDefault(true);
  RemoteUpdateBtn = button("RemoteUpdateBtn", "時計ｻｰﾊﾞｰ送信(&T)", "現在の時計合わせ情報を時計サーバへ送信します", 38);
  Button1 = button("Button1", "戻す(&B)", "変更を取り消します", 74);
  Button2 = button("Button2", "推定時刻引用(&N)", "現在のOrv時刻を引用します", 104);
  CancelBtn = button("CancelBtn", "閉じる(&C)", "", 140);

  // activated is emitted for user choices only, not for setCurrentIndex; SelectServer therefore
  // calls tAdjustServerSelect itself.
  connect(tAdjustServer, &QComboBox::activated, this, [this] { tAdjustServerSelect(); });
  connect(tAdjustMWeek, &QComboBox::currentIndexChanged, this, [this] {
    // Skipped while SetFields writes, since its caller runs Adjusted once the three fields are all
    // set.
    if (!filling_) Adjusted();
  });
  for (TUpDown* s : {tAdjustMHour, tAdjustMMin})
    connect(s, &TUpDown::valueChanged, this, [this] {
      // AdjustTime_Pos writes through SetFields, which raises filling_, so the carried values do
      // not start it again.
      if (!filling_) AdjustTime_Pos();
    });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(RemoteUpdateBtn, &QPushButton::clicked, this, [this] { RemoteUpdateBtnClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // With no server listed, the inputs, "戻す" and "推定時刻引用" are disabled; OK and send are left to
  // Adjusted, which is asked with server -1.
  const bool any = tAdjustServer->count() > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{tAdjustServer, tAdjustMWeek, Edit4, tAdjustMHour, Edit5, tAdjustMMin,
                                                    t500msSup, Button1, Button2})
    w->setEnabled(any);
  // With an empty list the index is not set, but tAdjustServerSelect still runs, so the label,
  // fields and buttons get their first state in either case.
  SelectServer(0);
}

int32_t TTimeAdjustDlg::Server() const { return tAdjustServer->currentIndex(); }

void TTimeAdjustDlg::SelectServer(int32_t server) {
  if (server >= 0 && server < tAdjustServer->count()) tAdjustServer->setCurrentIndex(server);
  tAdjustServerSelect();
}

TAdjustFields TTimeAdjustDlg::Fields() const {
  return {tAdjustMWeek->currentIndex(), tAdjustMHour->value(), tAdjustMMin->value()};
}

void TTimeAdjustDlg::SetFields(const TAdjustFields& f) {
  filling_ = true;
  tAdjustMWeek->setCurrentIndex(f.Weekday);
  tAdjustMHour->setValue(f.Hour);
  tAdjustMMin->setValue(f.Minute);
  filling_ = false;
}

void TTimeAdjustDlg::tAdjustServerSelect() {
  const int32_t server = Server();
  // Server -1 means an empty list: the label is cleared instead of showing a base.
  RealBaseTimeLabel->setText(server >= 0 ? QString::fromStdString(FormatRealBase(adjust_.RealBase(server))) : QString());
  SetFields(adjust_.BaseFields(server));
  Adjusted();
}

void TTimeAdjustDlg::Adjusted() {
  const TAdjustFields f = Fields();
  OKBtn->setEnabled(adjust_.MayApply(Server(), f));
  RemoteUpdateBtn->setEnabled(adjust_.MaySend(Server(), f));
}

void TTimeAdjustDlg::AdjustTime_Pos() {
  SetFields(CarryAdjustFields(Fields()));
  Adjusted();
}

void TTimeAdjustDlg::OKBtnClick() {
  // A result of 0 leaves the label as it was; any other value is shown as the new real base.
  const TDateTime t = adjust_.Apply(Server(), Fields(), t500msSup->isChecked());
  if (t != 0) RealBaseTimeLabel->setText(QString::fromStdString(FormatRealBase(t)));
  Adjusted();
}

void TTimeAdjustDlg::RemoteUpdateBtnClick() {
  // The rule is checked again at the click, not only through the button's enabled state;
  // lastUpdate_ goes to Send by reference.
  if (!adjust_.MaySend(Server(), Fields())) return;
  adjust_.Send(Server(), Fields(), lastUpdate_);
}

// Discards edits by reloading the server's base fields, the same path as choosing a server.
void TTimeAdjustDlg::Button1Click() { tAdjustServerSelect(); }

void TTimeAdjustDlg::Button2Click() {
  // Without a server there is nothing to quote.
  if (Server() < 0) return;
  SetFields(adjust_.CurrentFields(Server()));
  Adjusted();
}

void TTimeAdjustDlg::Label6Click() { t500msSup->toggle(); }

void TTimeAdjustDlg::showEvent(QShowEvent* event) {
  // Centred on the screen rather than over the small clock in its corner.
  if (!placed_) {
    placed_ = true;
    // The parent's screen when there is a parent that has one, else the primary screen; only the
    // first show is placed, so later shows keep where the window was moved.
    if (const QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                          : QGuiApplication::primaryScreen())
      move(screen->geometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

bool TTimeAdjustDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label6_ && event->type() == QEvent::MouseButtonRelease) {
    Label6Click();
    // Returning true consumes the release, so the label itself never sees it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kw
