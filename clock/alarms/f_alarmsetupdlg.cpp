/*
 * Builds the editor for one alarm and moves values between AlarmEditorValues and its controls. The
 * constructor fills the combos from env (server names, weekdays, hours, five-minute steps), lays
 * them out, builds the quest pick menu and the default sound-file asker, connects the buttons, and
 * finally shows NewAlarmValues. Combo indexes are the stored values, so SetValues and Values map
 * each field straight to a currentIndex, and the item order here must match the value encoding.
 * The pick menu and the real-time button fill only the weekday, hour, minute and caption.
 */
#include "clock/alarms/f_alarmsetupdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "clock/engine/u_orvtime.h"
#include "clock/sound/u_sesetup.h"
#include "clock/tools/f_realtoorvdlg.h"
#include "clock/widgets/u_dialogbuttons.h"
#include "clock/widgets/u_windowmodal.h"
#include "platform/qt_text.h"

namespace kw {

namespace {


// The helpers create widgets without a parent; Qt reparents them to the dialog once their layout
// is installed on it.
QLabel* Label(const char* text, const char* name = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(text));
  if (name) l->setObjectName(QString::fromUtf8(name));
  return l;
}

QCheckBox* Box(const char* name, const char* text) {
  auto* b = new QCheckBox(QString::fromUtf8(text));
  b->setObjectName(QString::fromUtf8(name));
  return b;
}

QPushButton* Button(const char* name, const char* text, int width) {
  auto* b = new QPushButton(QString::fromUtf8(text));
  b->setObjectName(QString::fromUtf8(name));
  b->setFixedWidth(width);
  return b;
}

const QString kPlaceholder = QStringLiteral("(入力は任意です)");

}  // namespace

TAlarmSetupDlg::TAlarmSetupDlg(QWidget* parent, const AlarmEditorEnv& env)
    : TPanelDialog(parent, env.panel, 2), env_(env) {
  setObjectName(QStringLiteral("AlarmSetupDlg"));
  setWindowTitle(QStringLiteral("Orvアラーム設定"));
  // Without orv there are no server names, and the server combo holds only "自動", at index 0.
  const int32_t servers = env_.orv ? env_.orv->ServerCount : 0;

  sAlarmCaption = new QLineEdit;
  sAlarmCaption->setObjectName(QStringLiteral("sAlarmCaption"));
  sAlarmCaption->setToolTip(QStringLiteral("アラームに名前を付けます（任意）"));
  // The placeholder is shown while the field is empty and is never its text.
  sAlarmCaption->setPlaceholderText(kPlaceholder);

  sAlarmServer = new QComboBox;
  sAlarmServer->setObjectName(QStringLiteral("sAlarmServer"));
  for (int32_t i = 0; i < servers; ++i) sAlarmServer->addItem(Q(env_.orv->ServerName(i)));
  // "自動" comes after the servers, so its index equals the server count; with 3 servers it is index
  // 3.
  sAlarmServer->addItem(QStringLiteral("自動"));
  // Opens the whole list without scrolling, including "自動".
  sAlarmServer->setMaxVisibleItems(servers + 1);

  sAlarmWeek = new QComboBox;
  sAlarmWeek->setObjectName(QStringLiteral("sAlarmWeek"));
  for (int32_t d = 0; d < 7; ++d) sAlarmWeek->addItem(Q(TOrvTime::WeekdayName(d)));
  // "毎日" is index 7, after the weekday names at 0..6.
  sAlarmWeek->addItem(QStringLiteral("毎日"));
  sAlarmH = new QComboBox;
  sAlarmH->setObjectName(QStringLiteral("sAlarmH"));
  // The hour index equals the hour.
  for (int h = 0; h < 24; ++h) sAlarmH->addItem(QString::number(h));
  sAlarmM = new QComboBox;
  sAlarmM->setObjectName(QStringLiteral("sAlarmM"));
  // Index m shows 5*m padded to two digits, so index 1 shows "05" and index 3 shows "15".
  for (int m = 0; m < kMinuteChoices; ++m) sAlarmM->addItem(QStringLiteral("%1").arg(5 * m, 2, 10, QLatin1Char('0')));
  sAlarmH->setMaxVisibleItems(24);
  sAlarmM->setMaxVisibleItems(kMinuteChoices);

  bLoad = Button("bLoad", "ｸｴｽﾄ一覧から選択", 130);
  TimesetFromRealTime = Button("TimesetFromRealTime", "現実時間から指定", 130);

  sAlarmActiveSW = Box("sAlarmActiveSW", "このアラームを使用する");
  sAlarmReSet = Box("sAlarmReSet", "リピート（チェックを外すと動作後ＯＦＦ)");
  sAlarmDlgPop = Box("sAlarmDlgPop", "ダイアログをポップアップ表示してお知らせ");

  sAlarmmySound = new QLineEdit;
  sAlarmmySound->setObjectName(QStringLiteral("sAlarmmySound"));
  Button1 = Button("Button1", "...", 28);
  Button2 = Button("Button2", "標準", 40);

  sAlarmPreCall = new QComboBox;
  sAlarmPreCall->setObjectName(QStringLiteral("sAlarmPreCall"));
  sAlarmPreCall->addItem(QStringLiteral("予告しない"));
  // This is the same choice list as the quick registration, so the index carries the same meaning
  // in both.
  for (int32_t i = 1; i < kPreCallChoices; ++i)
    sAlarmPreCall->addItem(QStringLiteral("%1分前にお知らせ").arg(PreCallMinutes(i)));

  preSoundLabel = Label("任意の予告ｱﾗｰﾑ音を指定", "Label9");
  sAlarmmyPreSound = new QLineEdit;
  sAlarmmyPreSound->setObjectName(QStringLiteral("sAlarmmyPreSound"));
  Button3 = Button("Button3", "...", 28);
  Button4 = Button("Button4", "標準", 40);

  // Layout: name and server, weekday and time, options, the sounds, the pre-notice.
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  auto* head = new QGridLayout;
  head->addWidget(Label("アラーム名", "Label1"), 0, 0);
  head->addWidget(sAlarmCaption, 0, 1);
  head->addWidget(Label("サーバー", "Label2"), 1, 0);
  head->addWidget(sAlarmServer, 1, 1);
  top->addLayout(head);

  top->addWidget(Label("曜日・時刻の指定（Velmora時間）", "Label3"));
  auto* when = new QHBoxLayout;
  when->addWidget(sAlarmWeek);
  when->addWidget(sAlarmH);
  when->addWidget(Label("時"));
  when->addWidget(sAlarmM);
  when->addWidget(Label("分"));
  when->addStretch(1);
  top->addLayout(when);
  auto* pick = new QHBoxLayout;
  pick->addWidget(bLoad);
  pick->addWidget(TimesetFromRealTime);
  pick->addStretch(1);
  top->addLayout(pick);

  top->addWidget(Label("アラームオプション", "Label6"));
  for (QCheckBox* b : {sAlarmActiveSW, sAlarmReSet, sAlarmDlgPop}) top->addWidget(b);

  top->addWidget(Label("任意のｱﾗｰﾑ音を指定", "Label7"));
  auto* sound = new QHBoxLayout;
  sound->addWidget(sAlarmmySound, 1);
  sound->addWidget(Button1);
  sound->addWidget(Button2);
  top->addLayout(sound);

  top->addWidget(Label("予告機能", "Label8"));
  top->addWidget(sAlarmPreCall);
  top->addWidget(preSoundLabel);
  auto* preSound = new QHBoxLayout;
  preSound->addWidget(sAlarmmyPreSound, 1);
  preSound->addWidget(Button3);
  preSound->addWidget(Button4);
  top->addLayout(preSound);

  QHBoxLayout* buttons = OkCancelRow(this, OKBtn, CancelBtn);
  top->addSpacing(6);
  top->addLayout(buttons);

  // The quest pick list: a start and an end item per schedule entry.
  QTTPick = new QMenu(this);
  QTTPick->setObjectName(QStringLiteral("QTTPick"));
  // Each item's tag is later handed back through QTTPickClick to DecodeQuestPick on the same
  // schedule.
  for (const QuestPickItem& item : QuestPickItems(env_.schedule)) {
    QAction* a = QTTPick->addAction(Q(item.text));
    a->setData(item.tag);
    // An entry whose fields cannot make an alarm is shown, but cannot be chosen.
    a->setEnabled(item.usable);
    const int32_t tag = item.tag;
    // The tag is captured by value, so each action keeps its own item's tag after the loop
    // variable is gone.
    connect(a, &QAction::triggered, this, [this, tag] { QTTPickClick(tag); });
  }

  // The default asker returns an empty string when the dialog is cancelled or nothing is selected;
  // otherwise it returns the first selected file. The combined filter is preselected so all three
  // formats are listed.
  askSoundFile = [this](const QString& startFolder) {
    QFileDialog dialog(this, QStringLiteral("任意アラーム音を指定する"), startFolder,
                       QStringLiteral("WAV ファイル(*.wav);;MP3 ファイル(*.mp3);;KWS ファイル(*.kws);;"
                                      "全ての対応形式(*.wav *.mp3 *.kws)"));
    dialog.selectNameFilter(QStringLiteral("全ての対応形式(*.wav *.mp3 *.kws)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    MakeWindowModal(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };

  connect(bLoad, &QPushButton::clicked, this, [this] { bLoadClick(); });
  connect(TimesetFromRealTime, &QPushButton::clicked, this, [this] { TimesetFromRealTimeClick(); });
  connect(sAlarmPreCall, &QComboBox::currentIndexChanged, this, [this] { sAlarmPreCallSelect(); });
  connect(Button1, &QPushButton::clicked, this, [this] { SoundButtonClick(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { SoundButtonClick(2); });
  connect(Button3, &QPushButton::clicked, this, [this] { SoundButtonClick(3); });
  connect(Button4, &QPushButton::clicked, this, [this] { SoundButtonClick(4); });

  // Called after the connections are made, so the pre-sound controls get their enabled state from
  // these defaults.
  SetValues(NewAlarmValues(servers));
  setFixedWidth(360);
}

void TAlarmSetupDlg::SetValues(const AlarmEditorValues& v) {
  sAlarmServer->setCurrentIndex(v.server);
  sAlarmWeek->setCurrentIndex(v.week);
  sAlarmH->setCurrentIndex(v.hour);
  sAlarmM->setCurrentIndex(v.minuteIndex);
  sAlarmDlgPop->setChecked(v.dlgPop);
  sAlarmReSet->setChecked(v.reSet);
  sAlarmActiveSW->setChecked(v.activeSW);
  // An empty caption leaves the field empty, which is what makes the placeholder appear.
  sAlarmCaption->setText(Q(v.caption));
  sAlarmmySound->setText(Q(v.mySound));
  sAlarmmyPreSound->setText(Q(v.myPreSound));
  sAlarmPreCall->setCurrentIndex(v.preCall);
  // currentIndexChanged is not emitted when the index is already v.preCall, so the enabling is
  // refreshed explicitly.
  sAlarmPreCallSelect();
}

AlarmEditorValues TAlarmSetupDlg::Values() const {
  AlarmEditorValues v;
  v.server = sAlarmServer->currentIndex();
  v.week = sAlarmWeek->currentIndex();
  v.hour = sAlarmH->currentIndex();
  v.minuteIndex = sAlarmM->currentIndex();
  v.dlgPop = sAlarmDlgPop->isChecked();
  v.reSet = sAlarmReSet->isChecked();
  v.activeSW = sAlarmActiveSW->isChecked();
  // text() never returns the placeholder, so an empty field gives an empty caption.
  v.caption = sAlarmCaption->text().toStdString();
  v.mySound = sAlarmmySound->text().toStdString();
  v.myPreSound = sAlarmmyPreSound->text().toStdString();
  v.preCall = sAlarmPreCall->currentIndex();
  return v;
}

// Opens the pick menu at bLoad's top-left corner, in global coordinates.
void TAlarmSetupDlg::bLoadClick() { QTTPick->popup(bLoad->mapToGlobal(QPoint(0, 0))); }

void TAlarmSetupDlg::QTTPickClick(int32_t tag) {
  const std::optional<PickedTime> p = DecodeQuestPick(env_.schedule, tag);
  // An unknown or unusable tag leaves every field as it was.
  if (!p) return;
  sAlarmWeek->setCurrentIndex(p->week);
  sAlarmH->setCurrentIndex(p->hour);
  // Rounds the minute down to its five-minute index; for example, 37 gives 7, which shows "35".
  sAlarmM->setCurrentIndex(p->minute / 5);
  sAlarmCaption->setText(Q(p->caption));
}

void TAlarmSetupDlg::TimesetFromRealTimeClick() {
  // Without orv there is no game time to convert to, so the button does nothing.
  if (!env_.orv) return;
  const TOrvTime& orv = *env_.orv;
  // orv is captured by reference; it outlives the dialog, which runs and ends inside this call.
  TRealToOrv dialog(this, [&orv] { return orv.CurrentTime(); });
  if (dialog.exec() != QDialog::Accepted) return;
  // An unset selectedGameServer callback counts as server 0.
  const int32_t selected = env_.selectedGameServer ? env_.selectedGameServer() : 0;
  // RealTimeServer picks the server whose game time is used, from the combo index (which may be
  // "自動"), the server count and the selected game server.
  const int32_t server = RealTimeServer(sAlarmServer->currentIndex(), orv.ServerCount, selected);
  const PickedTime p = GameTimeAtReal(orv, server, dialog.Picked());
  sAlarmWeek->setCurrentIndex(p.week);
  sAlarmH->setCurrentIndex(p.hour);
  sAlarmM->setCurrentIndex(p.minute / 5);
  sAlarmCaption->setText(Q(p.caption));
}

void TAlarmSetupDlg::sAlarmPreCallSelect() {
  // Index 0 is "予告しない", so the pre-notice sound controls are enabled only when a notice time is
  // chosen.
  const bool on = sAlarmPreCall->currentIndex() > 0;
  for (QWidget* w : {static_cast<QWidget*>(preSoundLabel), static_cast<QWidget*>(sAlarmmyPreSound),
                     static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4)})
    w->setEnabled(on);
}

void TAlarmSetupDlg::SoundButtonClick(int button) {
  // Buttons 1 and 2 act on the alarm sound field, and buttons 3 and 4 on the pre-notice sound
  // field.
  QLineEdit* field = button <= 2 ? sAlarmmySound : sAlarmmyPreSound;
  // The "標準" buttons clear their field without asking for a file.
  if (button == 2 || button == 4) {
    field->clear();
    return;
  }
  // The file dialog starts from a folder that BrowseStartFolder derives from the field's current
  // path and the program folder. An empty answer leaves the field as it was.
  const QString chosen = askSoundFile(Q(BrowseStartFolder(field->text().toStdString(), env_.programFolder)));
  if (!chosen.isEmpty()) field->setText(chosen);
}

}  // namespace kw
