/*
 * Builds the global hotkey dialog and converts between stored key and modifier pairs and Qt key
 * sequences. The constructor lays out one label and one HotKeyEdit per hotkey, then runs
 * unregisterAll. Edit loads the stored pairs through SetShortcuts, runs the dialog, and writes
 * back only the controls that Edited reports. On OK, done refuses to close while an edited control
 * takes a typing key; otherwise it closes and runs registerAll_. The destructor runs registerAll_
 * when done never got that far.
 */
#include "clock/window/f_hksetupdlg.h"

#include <QFrame>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>

#include "clock/widgets/u_dialogbuttons.h"
#include "clock/widgets/u_formtext.h"
#include "clock/widgets/u_windowplace.h"
#include "platform/hotkeys.h"
#include "platform/qt_text.h"
#include "platform/qt_user_notifier.h"
#include "platform/virtual_keys.h"

namespace kw {

Qt::KeyboardModifiers ModFlagsToShift(uint16_t flags) {
  Qt::KeyboardModifiers shift;
  if (flags & kModAlt) shift |= Qt::AltModifier;
  if (flags & kModControl) shift |= Qt::ControlModifier;
  if (flags & kModShift) shift |= Qt::ShiftModifier;
  return shift;
}

uint16_t ShiftToModFlags(Qt::KeyboardModifiers shift) {
  uint16_t flags = 0;
  if (shift & Qt::ShiftModifier) flags |= kModShift;
  if (shift & Qt::AltModifier) flags |= kModAlt;
  if (shift & Qt::ControlModifier) flags |= kModControl;
  return flags;
}

QKeySequence HotkeyToShortcut(HotkeyPair pair) {
  const QKeyCombination key = VirtualKeyToQtKey(pair.key);
  // An unknown key or an empty combination gives an empty sequence; modifiers that the key mapping
  // brings are merged with the stored flags.
  if (key.key() == Qt::Key_unknown || key.toCombined() == 0) return {};
  return QKeySequence(QKeyCombination(key.keyboardModifiers() | ModFlagsToShift(pair.flags), key.key()));
}

HotkeyPair ShortcutToHotkey(const QKeySequence& shortcut) {
  if (shortcut.isEmpty()) return {};
  // Only the first combination counts; its modifiers go both to the key translation and to the
  // flags.
  const QKeyCombination first = shortcut[0];
  return {QtKeyToVirtualKey(first.key(), first.keyboardModifiers()), ShiftToModFlags(first.keyboardModifiers())};
}

namespace {

// Labels start at x 16 and fields at x 176, so FontThatFits gets 176 − 16 − 4 = 156 pixels for the
// widest label.
constexpr int kLabelLeft = 16, kFieldLeft = 176;

const char* const kLabels[kHotkeyCount] = {
    "Kronwelをアクティブにする", "手動時計合わせ画面を呼出", "アラーム設定画面を呼出",
    "Notaluウィンドウを呼出",    "クエストタイムテーブルを呼出", "時間変換計算器を呼出"};

// A hotkey control: Backspace or Delete alone empties it instead of becoming the hotkey.
class HotKeyEdit final : public QKeySequenceEdit {
 public:
  HotKeyEdit(QWidget* parent, std::function<void()> edited) : QKeySequenceEdit(parent), edited_(std::move(edited)) {
    setClearButtonEnabled(true);
  }

 protected:
  // Bare means none of Shift, Ctrl, Alt or Meta, so Shift+Backspace is still recorded as a hotkey.
  void keyPressEvent(QKeyEvent* event) override {
    const bool bare = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                             Qt::MetaModifier)) == Qt::NoModifier;
    if (bare && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
      clear();
      // The callback tells the dialog the control was emptied, so Edited holds even when the
      // control was already empty.
      edited_();
      event->accept();
      return;
    }
    QKeySequenceEdit::keyPressEvent(event);
  }

 private:
  std::function<void()> edited_;
};

}  // namespace

THKSetupDlg::THKSetupDlg(std::function<void()> unregisterAll, std::function<void()> registerAll,
                         const QPixmap& panelPicture, QWidget* parent, UserNotifier* notifier)
    : TPanelDialog(parent, panelPicture), registerAll_(std::move(registerAll)), notifier_(notifier) {
  setWindowTitle(QStringLiteral("グローバルホットキーの設定"));
  setFixedSize(400, 200);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  CentreOnScreen(*this);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setGeometry(8, 4, 301, 173);

  // The labels keep to the room left of the fields, all in one size.
  QStringList labels;
  for (const char* text : kLabels) labels << Q(text);
  const QFont labelFont = FontThatFits(font(), labels, kFieldLeft - kLabelLeft - 4);
  // Rows are 28 pixels apart, each label 4 pixels below its field; e.g. row 6 (i = 5) has its
  // field at y 152 and its label at y 156.
  for (int i = 0; i < kHotkeyCount; ++i) {
    auto* label = new QLabel(labels[i], this);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    label->setFont(labelFont);
    label->move(kLabelLeft, 16 + 28 * i);
    HotKey[i] = new HotKeyEdit(this, [this, i] { emptied_[i] = true; });
    HotKey[i]->setObjectName(QStringLiteral("HotKey%1").arg(i + 1));
    HotKey[i]->setGeometry(kFieldLeft, 12 + 28 * i, 125, 18);
    // A hotkey is one key combination: recording stops after the first.
    connect(HotKey[i], &QKeySequenceEdit::keySequenceChanged, this, [this, i](const QKeySequence& s) {
      // Setting the first combination fires keySequenceChanged again with one key, which this
      // check lets through.
      if (s.count() > 1) HotKey[i]->setKeySequence(QKeySequence(s[0]));
    });
  }
  auto* note = new QLabel(QStringLiteral("指定のｼｮｰﾄｶｯﾄで Kronwel の機能をいつでも直接呼び出せます。"), this);
  note->move(8, 184);

  const OkCancelButtons buttons = MakeOkCancel(this);
  buttons.ok->setGeometry(316, 8, 77, 25);
  buttons.cancel->setGeometry(316, 40, 77, 25);

  if (unregisterAll) unregisterAll();
}

THKSetupDlg::~THKSetupDlg() {
  // Made and dropped without being closed (the options dialog was cancelled): the hotkeys
  // must not stay released.
  if (!registered_ && registerAll_) registerAll_();
}

void THKSetupDlg::SetShortcuts(const std::array<QKeySequence, kHotkeyCount>& shortcuts) {
  for (int i = 0; i < kHotkeyCount; ++i) HotKey[i]->setKeySequence(shortcuts[i]);
  // shown_ is read back from the controls, so it compares equal to what they hold rather than to
  // the raw argument.
  shown_ = Shortcuts();
  emptied_.fill(false);
}

// E.g. a stored key with no Qt counterpart shows empty; left untouched, it matches shown_ and is
// not edited, so Edit keeps the pair.
bool THKSetupDlg::Edited(int i) const { return emptied_[i] || HotKey[i]->keySequence() != shown_[i]; }

bool THKSetupDlg::Edit(std::array<HotkeyPair, kHotkeyCount>& keys) {
  std::array<QKeySequence, kHotkeyCount> shortcuts;
  for (int i = 0; i < kHotkeyCount; ++i) shortcuts[i] = HotkeyToShortcut(keys[i]);
  SetShortcuts(shortcuts);
  // Cancel returns false and leaves keys unchanged.
  if (exec() != QDialog::Accepted) return false;
  const auto chosen = Shortcuts();
  for (int i = 0; i < kHotkeyCount; ++i)
    if (Edited(i)) keys[i] = ShortcutToHotkey(chosen[i]);
  return true;
}

int THKSetupDlg::TypingKeyControl() const {
  const auto shortcuts = Shortcuts();
  for (int i = 0; i < kHotkeyCount; ++i)
    if (Edited(i) && HotkeyTakesTypingKey(ShortcutToHotkey(shortcuts[i]))) return i;
  return -1;
}

std::array<QKeySequence, kHotkeyCount> THKSetupDlg::Shortcuts() const {
  std::array<QKeySequence, kHotkeyCount> shortcuts;
  for (int i = 0; i < kHotkeyCount; ++i) shortcuts[i] = HotKey[i]->keySequence();
  return shortcuts;
}

void THKSetupDlg::done(int result) {
  // Only OK is checked: the warning names the row's label, focus goes to that control and the
  // dialog stays open, so registerAll_ does not run.
  if (const int i = TypingKeyControl(); result == QDialog::Accepted && i >= 0) {
    const std::string text = std::string("「") + kLabels[i] +
                             "」の組み合わせには Alt か Ctrl を含めて下さい。\r\n"
                             "文字や数字、Backspace、Enter、矢印などのキーだけでは、ほかのプログラムでそのキーが使えなくなります。";
    if (notifier_) {
      notifier_->ShowMessage(text, NoticeKind::Warning);
    } else {
      QtUserNotifier(this).ShowMessage(text, NoticeKind::Warning);
    }
    HotKey[i]->setFocus();
    return;
  }
  QDialog::done(result);
  // registered_ keeps the destructor from registering the hotkeys a second time.
  if (registerAll_) registerAll_();
  registered_ = true;
}

}  // namespace kw
