// The global hotkey dialog: one shortcut control per hotkey. While the dialog exists the
// hotkeys are released, so pressing one types it into a control instead of calling the
// clock; closing the dialog registers them again. Backspace or Delete in a control, or its
// clear button, empties it; OK refuses a combination that would take a typing key from other
// programs.
#pragma once

#include <QKeySequence>
#include <QPixmap>
#include <array>
#include <functional>

#include "clock/online/u_hotkeys.h"
#include "clock/widgets/f_paneldialog.h"

class QKeySequenceEdit;

namespace kw {

class UserNotifier;

// Modifier flags as kept in kronwel.ini (Alt 1, Ctrl 2, Shift 4) to Qt modifiers and back;
// other flags and modifiers are dropped (so a Windows-key combination is kept without it).
Qt::KeyboardModifiers ModFlagsToShift(uint16_t flags);
uint16_t ShiftToModFlags(Qt::KeyboardModifiers shift);

// The shortcut shown for a stored pair, and the pair stored for a shortcut (its first key).
// A key without a Qt counterpart shows as no shortcut.
QKeySequence HotkeyToShortcut(HotkeyPair pair);
HotkeyPair ShortcutToHotkey(const QKeySequence& shortcut);

class THKSetupDlg : public TPanelDialog {
  Q_OBJECT
 public:
  // unregisterAll runs now; registerAll when the dialog closes (or, if it never does, when
  // it goes).
  // notifier tells why OK was refused (a message box of the dialog's own when null).
  THKSetupDlg(std::function<void()> unregisterAll, std::function<void()> registerAll,
              const QPixmap& panelPicture = {}, QWidget* parent = nullptr, UserNotifier* notifier = nullptr);
  ~THKSetupDlg() override;

  void SetShortcuts(const std::array<QKeySequence, kHotkeyCount>& shortcuts);
  std::array<QKeySequence, kHotkeyCount> Shortcuts() const;
  // Whether the user changed control i since SetShortcuts (emptying an empty one counts).
  bool Edited(int i) const;

  // Runs the dialog on the six pairs; true on OK. A pair the user left alone stays as it
  // was, even one whose key the dialog cannot show.
  bool Edit(std::array<HotkeyPair, kHotkeyCount>& keys);

  std::array<QKeySequenceEdit*, kHotkeyCount> HotKey{};

 public slots:
  void done(int result) override;

 private:
  // The first control whose combination takes a typing key; -1 when none does.
  int TypingKeyControl() const;

  std::function<void()> registerAll_;
  UserNotifier* notifier_;
  bool registered_ = false;
  std::array<QKeySequence, kHotkeyCount> shown_;  // as SetShortcuts put them
  std::array<bool, kHotkeyCount> emptied_{};      // emptied by the user
};

}  // namespace kw
