/*
 * Builds and runs the sound settings dialog. FormCreate lays out the master switch, the sound-set
 * list and one row per user sound event: a path field plus browse, listen and rehearse buttons.
 * Each row's widgets reach the handlers through a 1-based tag. Load fills the widgets from
 * TAppInfos, and Result reads them back into SoundSettings, which RunSESetupDlg applies only on
 * OK. sSEffectSWClick sets which widgets are enabled from the switch and setCount_, so it runs
 * after Load has counted the sets. File names come through the replaceable askFileName hook, so
 * browsing and reading or writing .orvcu files work without a real file dialog.
 */
#include "clock/sound/f_sounddlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "clock/sound/u_soundeffect.h"
#include "clock/widgets/u_dialogbuttons.h"
#include "clock/widgets/u_windowmodal.h"
#include "platform/qt_text.h"
#include "platform/user_notifier.h"

namespace kw {
namespace {

// One event's row: its label, and the numbers put after "Button" in the object names of its three
// small buttons. Row i belongs to event i, the same order as kFieldNames and fields_.
struct Row {
  const char* label;
  int browse, listen, rehearse;  // the numbers of the buttons' names
};

// Example: row 0 names its buttons Button1, Button13 and Button33.
constexpr std::array<Row, kUserSoundCount> kRows = {{
    {"自動同期(更新)", 1, 13, 33}, {"更新なし", 2, 14, 31},     {"手動同期", 3, 15, 32},
    {"アラーム", 4, 16, 34},       {"時報", 5, 17, 35},         {"定期ﾒﾝﾃ開始", 6, 18, 36},
    {"定期ﾒﾝﾃ終了", 7, 19, 37},   {"臨時ﾒﾝﾃ開始", 8, 20, 38}, {"臨時ﾒﾝﾃ終了", 9, 21, 39},
    {"ｶｵｽ開放", 10, 22, 40},       {"奔流開放", 11, 23, 41},    {"GK出現", 12, 24, 42},
    {"ｶｵｽ開放予告", 25, 28, 43},   {"奔流開放予告", 26, 29, 44}, {"GK出現予告", 27, 30, 45},
}};

// Object names of the line edits, indexed like kRows; they repeat the names of the TAppInfos Uc
// fields.
constexpr std::array<const char*, kUserSoundCount> kFieldNames = {
    "UcSync",  "UcSyncNoChange", "UcManualSync", "UcAlarm",     "UcSignal",
    "UcRMBegin", "UcRMEnd",      "UcEMBegin",    "UcEMEnd",     "UcChaos1",
    "UcChaos2", "UcChaos3",      "UcChaos1Pre",  "UcChaos2Pre", "UcChaos3Pre"};

// Only the width is fixed here; the height is taken from sizeHint once every row exists.
constexpr int kWidth = 400;
const char* const kCustomFilter = "効果音ユーザー設定(*.orvcu)";


// Reads the value as 0x00BBGGRR, low byte first: 0x0000FFFF gives red 255, green 255, blue 0,
// which is yellow.
QColor ToQColor(SoundFieldColour c) {
  const auto v = static_cast<uint32_t>(c);
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// With Qt::TabFocus a click does not take the focus, so clicking listen or rehearse leaves the
// cursor in the path field.
QPushButton* SmallButton(const char* text, const QString& name, const char* hint) {
  auto* b = new QPushButton(Q(text));
  b->setObjectName(name);
  b->setToolTip(Q(hint));
  b->setFixedSize(24, 22);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

}  // namespace

// Returns an empty QString on cancel or when nothing was selected. Only Save accepts a new name;
// Browse and Load return existing files only.
QString AskFileNameWithDialog(QWidget* parent, const TSESetupDlg::FileRequest& request) {
  QFileDialog dialog(parent, request.title, request.folder, request.filter);
  MakeWindowModal(dialog);
  if (!request.selectedFilter.isEmpty()) dialog.selectNameFilter(request.selectedFilter);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  if (request.kind == TSESetupDlg::FileRequest::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);  // asks before overwriting
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // selectedFiles is checked for emptiness before first(), because first() on an empty list is
  // undefined.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// Load runs before exec so that the widgets and setCount_ are current. infos changes through
// ApplySoundSettings only after Accepted.
bool RunSESetupDlg(TSESetupDlg& dialog, TAppInfos& infos) {
  dialog.Load(infos);
  if (dialog.exec() != QDialog::Accepted) return false;
  ApplySoundSettings(dialog.Result(), infos);
  return true;
}

TSESetupDlg::TSESetupDlg(std::string programFolder, UserNotifier& notifier, QWidget* parent)
    : TPanelDialog(parent, {}, 3), programFolder_(std::move(programFolder)), notifier_(notifier) {
  // The default captures this, so it opens file dialogs over this dialog. Tests may assign their
  // own function after construction.
  askFileName = [this](const FileRequest& r) { return AskFileNameWithDialog(this, r); };
  FormCreate();
}

void TSESetupDlg::FormCreate() {
  setObjectName(QStringLiteral("SESetupDlg"));
  setWindowTitle(Q("音の設定"));

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(8, 8, 8, 8);
  top->setSpacing(4);

  auto* switchRow = new QHBoxLayout;
  sSEffectSW = new QCheckBox;
  sSEffectSW->setObjectName(QStringLiteral("sSEffectSW"));
  switchLabel_ = new QLabel(Q("効果音を使用する（ﾁｪｯｸを外すと全効果音をﾐｭｰﾄ）"));
  switchLabel_->setObjectName(QStringLiteral("Label8"));
  for (QWidget* w : {static_cast<QWidget*>(sSEffectSW), static_cast<QWidget*>(switchLabel_)})
    w->setToolTip(Q("効果音機能のマスタースイッチです（未チェックで完全に沈黙します）"));
  switchRow->addWidget(sSEffectSW);
  switchRow->addWidget(switchLabel_, 1);
  top->addLayout(switchRow);

  auto* setRow = new QHBoxLayout;
  setLabel_ = new QLabel(Q("効果音ｾｯﾄの選択"));
  setLabel_->setObjectName(QStringLiteral("Label9"));
  sSENumber = new QComboBox;
  sSENumber->setObjectName(QStringLiteral("sSENumber"));
  for (QWidget* w : {static_cast<QWidget*>(setLabel_), static_cast<QWidget*>(sSENumber)})
    w->setToolTip(Q("標準添付の効果音セットを選択します"));
  // Indents the set row under the switch, showing that the set list depends on it.
  setRow->addSpacing(20);
  setRow->addWidget(setLabel_);
  setRow->addWidget(sSENumber, 1);
  top->addLayout(setRow);

  auto* headRow = new QHBoxLayout;
  heading_ = new QLabel(Q("効果音のﾕｰｻﾞｰｶｽﾀﾏｲｽﾞ（上記の効果音ｾｯﾄより優先）"));
  heading_->setObjectName(QStringLiteral("Label10"));
  bUCustomOpen = new QPushButton(Q("読込"));
  bUCustomOpen->setObjectName(QStringLiteral("bUCustomOpen"));
  bUCustomOpen->setToolTip(Q("ﾕｰｻﾞｰｶｽﾀﾏｲｽﾞの内容を設定ﾌｧｲﾙから読込"));
  bUCustomSave = new QPushButton(Q("保存"));
  bUCustomSave->setObjectName(QStringLiteral("bUCustomSave"));
  bUCustomSave->setToolTip(Q("ﾕｰｻﾞｰｶｽﾀﾏｲｽﾞの内容を設定ﾌｧｲﾙに保存"));
  for (QPushButton* b : {bUCustomOpen, bUCustomSave}) b->setFixedSize(40, 22);
  headRow->addWidget(heading_, 1);
  headRow->addWidget(bUCustomOpen);
  headRow->addWidget(bUCustomSave);
  top->addSpacing(4);
  top->addLayout(headRow);

  // eventFilter treats a mouse release on any of these three labels as a click on the switch.
  for (QLabel* l : {switchLabel_, setLabel_, heading_}) l->installEventFilter(this);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(2);
  // tag is i + 1 and is captured by value in each lambda, so every row's handlers know their own
  // event.
  for (int i = 0; i < kUserSoundCount; ++i) {
    const Row& row = kRows[i];
    const int tag = i + 1;
    eventLabels_[i] = new QLabel(Q(row.label));
    auto* field = new QLineEdit;
    field->setObjectName(Q(kFieldNames[i]));
    field->setToolTip(Q("任意指定の音声ファイル（ファイルが見つからない場合は背景が黄色になります）"));
    field->setFixedHeight(22);
    fields_[i] = field;
    auto* browse = SmallButton("...", QStringLiteral("Button%1").arg(row.browse), "音声ファイル（.wav）を指定します");
    auto* listen = SmallButton("聞", QStringLiteral("Button%1").arg(row.listen), "指定した音声ファイルを再生します");
    auto* rehearse = SmallButton("試", QStringLiteral("Button%1").arg(row.rehearse),
                                 "効果音ｾｯﾄの設定と合わせてリハーサル再生します");
    rowButtons_[i] = {browse, listen, rehearse};
    for (QPushButton* b : rowButtons_[i]) b->setProperty("tag", tag);
    // Fires on every change, including setText from Load and from reading a custom file, so the
    // field colour always follows its text.
    connect(field, &QLineEdit::textChanged, this, [this, tag] { ChangeSEFiles(tag); });
    connect(browse, &QPushButton::clicked, this, [this, tag] { SoundFileOpen(tag); });
    connect(listen, &QPushButton::clicked, this, [this, tag] { SoundFilePlay(tag); });
    connect(rehearse, &QPushButton::clicked, this, [this, tag] { RealTest(tag); });
    grid->addWidget(eventLabels_[i], i, 0);
    grid->addWidget(field, i, 1);
    grid->addWidget(browse, i, 2);
    grid->addWidget(listen, i, 3);
    grid->addWidget(rehearse, i, 4);
  }
  grid->setColumnMinimumWidth(0, 84);
  grid->setColumnStretch(1, 1);
  top->addLayout(grid);

  note_ = new QLabel(Q("空欄もしくはﾌｧｲﾙが開けない場合は効果音ｾｯﾄの設定が使用されます。"
                       "無音にしたい場合は、添付の「無音.wav」を指定して下さい。"));
  note_->setObjectName(QStringLiteral("Label11"));
  note_->setWordWrap(true);
  top->addWidget(note_);

  QPushButton *ok = nullptr, *cancel = nullptr;
  // OkCancelRow returns the row and sets ok and cancel, which are named immediately afterwards.
  top->addLayout(OkCancelRow(this, ok, cancel));
  ok->setObjectName(QStringLiteral("bOK"));
  cancel->setObjectName(QStringLiteral("bCancel"));

  connect(sSEffectSW, &QCheckBox::clicked, this, [this] { sSEffectSWClick(); });
  connect(bUCustomOpen, &QPushButton::clicked, this, [this] { bUCustomOpenClick(); });
  connect(bUCustomSave, &QPushButton::clicked, this, [this] { bUCustomSaveClick(); });

  // The fields start empty, so grey.
  for (int tag = 1; tag <= kUserSoundCount; ++tag) ChangeSEFiles(tag);
  // The final height fits all rows; with both sizes fixed, the dialog cannot be resized.
  setFixedSize(kWidth, sizeHint().height());
}

// The set list is rebuilt on each call. setCount_ must be set before sSEffectSWClick, since the
// enabling depends on it. setChecked does not emit clicked, so the handler is called directly.
void TSESetupDlg::Load(TAppInfos& infos) {
  std::vector<std::string> names;
  ListSoundSets(names);
  sSENumber->clear();
  for (const std::string& n : names) sSENumber->addItem(Q(n));
  setCount_ = static_cast<int>(names.size());
  sSEffectSW->setChecked(infos.SEffect);
  sSEffectSWClick();
  infos.SENumber = ValidSoundSet(infos.SENumber, setCount_);
  // Kept for Result, which uses it when the list is empty and the combo box reports -1.
  keptSENumber_ = infos.SENumber;
  // With no sets, index -1 leaves the combo box blank.
  sSENumber->setCurrentIndex(setCount_ > 0 ? infos.SENumber : -1);
  // kUserSoundFields holds pointers to the Uc members in event order, so field i shows
  // infos.*kUserSoundFields[i].
  for (int i = 0; i < kUserSoundCount; ++i) fields_[i]->setText(Q(infos.*kUserSoundFields[i]));
}

SoundSettings TSESetupDlg::Result() const {
  SoundSettings s;
  s.SEffect = sSEffectSW->isChecked();
  // Without any listed set there is nothing to choose: the choice made before stays.
  s.SENumber = sSENumber->currentIndex() >= 0 ? sSENumber->currentIndex() : keptSENumber_;
  for (int i = 0; i < kUserSoundCount; ++i) s.files[i] = fields_[i]->text().toStdString();
  return s;
}

// Consuming the release stops the label from handling it as well; all other events go to the base
// filter.
bool TSESetupDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      (watched == switchLabel_ || watched == setLabel_ || watched == heading_)) {
    Label8Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Toggles the box in code. Because that emits no clicked signal, the enabling is refreshed by
// hand.
void TSESetupDlg::Label8Click() {
  sSEffectSW->setChecked(!sSEffectSW->isChecked());
  sSEffectSWClick();
}

// The sound-set list and its label follow setList; every user-file widget, including the per-row
// buttons and the note, follows userFiles.
void TSESetupDlg::sSEffectSWClick() {
  const SESetupEnabling e = SESetupEnablingFor(sSEffectSW->isChecked(), setCount_);
  sSENumber->setEnabled(e.setList);
  setLabel_->setEnabled(e.setList);
  for (QWidget* w : {static_cast<QWidget*>(heading_), static_cast<QWidget*>(bUCustomOpen),
                     static_cast<QWidget*>(bUCustomSave), static_cast<QWidget*>(note_)})
    w->setEnabled(e.userFiles);
  for (int i = 0; i < kUserSoundCount; ++i) {
    eventLabels_[i]->setEnabled(e.userFiles);
    fields_[i]->setEnabled(e.userFiles);
    for (QPushButton* b : rowButtons_[i]) b->setEnabled(e.userFiles);
  }
}

void TSESetupDlg::ChangeSEFiles(int tag) {
  // Tags outside 1..kUserSoundCount would index past fields_, so they are ignored.
  if (tag < 1 || tag > kUserSoundCount) return;
  QLineEdit* field = fields_[tag - 1];
  QPalette p = field->palette();
  // The field's base colour comes from FieldColour of its current text, converted by ToQColor.
  p.setColor(QPalette::Base, ToQColor(FieldColour(field->text().toStdString())));
  field->setPalette(p);
}

void TSESetupDlg::SoundFileOpen(int tag) {
  if (tag < 1 || tag > kUserSoundCount) return;
  QLineEdit* field = fields_[tag - 1];
  const QString all = Q("全ての対応形式(*.wav *.mp3 *.kws)");
  // The browse starts in a folder derived from the field's text and the program folder. The
  // combined "all formats" filter is listed last but preselected.
  const QString chosen = askFileName(
      {FileRequest::Browse, Q("ユーザーカスタム効果音の指定"),
       Q(BrowseStartFolder(field->text().toStdString(), programFolder_)),
       Q("WAV ファイル(*.wav);;MP3 ファイル(*.mp3);;KWS ファイル(*.kws);;") + all, all, QString()});
  // Cancelling leaves the field as it was; a new path also recolours the field through
  // textChanged.
  if (!chosen.isEmpty()) field->setText(chosen);
}

void TSESetupDlg::SoundFilePlay(int tag) {
  // An out-of-range tag stops any playing sound instead of playing one.
  if (tag < 1 || tag > kUserSoundCount) {
    StopSound();
    return;
  }
  PlaySoundFile(fields_[tag - 1]->text().toStdString());
}

void TSESetupDlg::RealTest(int tag) {
  if (tag < 1 || tag > kUserSoundCount) return;
  // Passes the 0-based event, the field's path and the set chosen now, which is -1 when no set is
  // listed.
  RehearseSoundEvent(tag - 1, fields_[tag - 1]->text().toStdString(), sSENumber->currentIndex());
}

void TSESetupDlg::bUCustomOpenClick() {
  const QString path = askFileName({FileRequest::Load, Q("ユーザーカスタマイズ設定セットを開く"),
                                    Q(programFolder_), Q(kCustomFilter), QString(), QStringLiteral("orvcu")});
  if (path.isEmpty()) return;
  UserSoundFiles files;
  // Fields change only on Ok, and then all of them at once. A wrong line count is reported to the
  // user; an unreadable file changes nothing and shows nothing.
  switch (ReadCustomSoundFile(path.toStdString(), files)) {
    case CustomSoundRead::Ok:
      for (int i = 0; i < kUserSoundCount; ++i) fields_[i]->setText(Q(files[i]));
      break;
    case CustomSoundRead::WrongLineCount:
      notifier_.ShowMessage(kCustomSoundDamaged, NoticeKind::Error);
      break;
    case CustomSoundRead::Unreadable:
      break;
  }
}

void TSESetupDlg::bUCustomSaveClick() {
  const QString path = askFileName({FileRequest::Save, Q("ユーザーカスタマイズ設定セットを保存する"),
                                    Q(programFolder_), Q(kCustomFilter), QString(), QStringLiteral("orvcu")});
  if (path.isEmpty()) return;
  UserSoundFiles files;
  // Writes every field's current text in event order, empty fields included, whether or not the
  // fields are enabled.
  for (int i = 0; i < kUserSoundCount; ++i) files[i] = fields_[i]->text().toStdString();
  WriteCustomSoundFile(path.toStdString(), files);
}

}  // namespace kw
