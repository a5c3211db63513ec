// The hotkey dialog: the conversions between the stored pairs and Qt's shortcuts, and the
// hotkeys released while the dialog exists.
#include "clock/window/f_hksetupdlg.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

class TestHKSetupDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::QuietOffscreenWarnings(); }

  void modifierFlags() {
    const struct {
      uint16_t flags;
      Qt::KeyboardModifiers shift;
    } cases[] = {
        {0, {}},
        {1, Qt::AltModifier},
        {2, Qt::ControlModifier},
        {3, Qt::AltModifier | Qt::ControlModifier},
        {4, Qt::ShiftModifier},
        {7, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
      QCOMPARE(ModFlagsToShift(c.flags), c.shift);
      QCOMPARE(ShiftToModFlags(c.shift), c.flags);
    }
    QCOMPARE(ModFlagsToShift(8 | 16 | 2), Qt::KeyboardModifiers(Qt::ControlModifier));  // other bits dropped
    // A Windows-key combination is kept without the Windows key.
    QCOMPARE(ShiftToModFlags(Qt::MetaModifier | Qt::ControlModifier | Qt::KeypadModifier), uint16_t(2));
  }

  void shortcutsOfStoredPairs() {
    const struct {
      HotkeyPair pair;
      QString text;
    } cases[] = {
        {{76, 3}, "Ctrl+Alt+L"},  {{0x70, 4}, "Shift+F1"}, {{0x61, 2}, "Ctrl+Num+1"},
        {{0xBD, 1}, "Alt+-"},     {{0x2E, 0}, "Del"},      {{0, 0}, ""},
        {{0xFF, 2}, ""},          // no key of ours
    };
    for (const auto& c : cases) {
      const QKeySequence s = HotkeyToShortcut(c.pair);
      QCOMPARE(s.toString(QKeySequence::PortableText), c.text);
      if (!c.text.isEmpty()) {
        const HotkeyPair back = ShortcutToHotkey(s);
        QCOMPARE(back.key, c.pair.key);
        QCOMPARE(back.flags, c.pair.flags);
      }
    }
    // A shortcut typed as a shifted character on a US keyboard names its key.
    const HotkeyPair bang = ShortcutToHotkey(QKeySequence(QKeyCombination(Qt::ShiftModifier, Qt::Key_Exclam)));
    QCOMPARE(bang.key, uint16_t('1'));
    QCOMPARE(bang.flags, uint16_t(4));
    const HotkeyPair win = ShortcutToHotkey(QKeySequence(QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_K)));
    QCOMPARE(win.key, uint16_t('K'));
    QCOMPARE(win.flags, uint16_t(1));
  }

  void hotkeyDialogReleasesTheHotkeysWhileItExists() {
    QStringList calls;
    {
      THKSetupDlg dialog([&] { calls << "unregister"; }, [&] { calls << "register"; });
      QCOMPARE(calls, QStringList({"unregister"}));
      QCOMPARE(dialog.windowTitle(), QStringLiteral("グローバルホットキーの設定"));
      QCOMPARE(dialog.size(), QSize(400, 200));
      dialog.SetShortcuts({HotkeyToShortcut({76, 3}), {}, {}, {}, {}, HotkeyToShortcut({0x70, 4})});
      QCOMPARE(dialog.HotKey[0]->objectName(), QStringLiteral("HotKey1"));
      // Every label keeps to the room left of its field, whatever the desktop's fonts.
      dialog.show();
      for (int i = 0; i < kHotkeyCount; ++i) {
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1));
        QVERIFY(label);
        QVERIFY2(label->x() + label->sizeHint().width() < dialog.HotKey[i]->x(), qPrintable(label->text()));
        QCOMPARE(dialog.HotKey[i]->x(), 176);
      }
      test::Shot(dialog, "hksetup");
      QCOMPARE(dialog.HotKey[0]->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+L")));
      dialog.HotKey[2]->setKeySequence(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+M")));
      QCOMPARE(dialog.Shortcuts()[2], QKeySequence(QStringLiteral("Ctrl+K")));  // one combination only
      dialog.reject();
      QCOMPARE(calls, QStringList({"unregister", "register"}));
    }
    QCOMPARE(calls.size(), 2);  // closed once: not registered again when it goes

    // Made and dropped without ever being shown: the hotkeys come back all the same.
    calls.clear();
    { THKSetupDlg dialog([&] { calls << "unregister"; }, [&] { calls << "register"; }); }
    QCOMPARE(calls, QStringList({"unregister", "register"}));
  }

  // Backspace empties a field instead of becoming its hotkey; OK refuses a typing key without
  // Alt or Ctrl and says why; pairs the user left alone stay as stored, even one whose key the
  // dialog cannot show.
  void editingKeepsUntouchedPairsAndRefusesTypingKeys() {
    test::RecordingNotifier notifier;
    THKSetupDlg dialog([] {}, [] {}, {}, nullptr, &notifier);
    std::array<HotkeyPair, kHotkeyCount> keys{{{76, 3}, {0xFF, 2}, {0x70, 4}, {}, {}, {}}};
    bool refused = false;
    test::WhenOpen<THKSetupDlg>([&](THKSetupDlg& d) {
      QTest::keyClick(d.HotKey[0], Qt::Key_Backspace);
      QTest::keyClick(d.HotKey[3], Qt::Key_A);
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
      refused = d.isVisible() && notifier.notices.size() == 1 && notifier.notices[0].kind == NoticeKind::Warning;
      QTest::keyClick(d.HotKey[3], Qt::Key_Delete);
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    });
    QVERIFY(dialog.Edit(keys));
    QVERIFY(refused);
    QCOMPARE(keys[0], HotkeyPair{});               // emptied with Backspace
    QCOMPARE(keys[1], (HotkeyPair{0xFF, 2}));      // cannot be shown, left alone
    QCOMPARE(keys[2], (HotkeyPair{0x70, 4}));
    QCOMPARE(keys[3], HotkeyPair{});               // the refused letter, emptied with Delete
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestHKSetupDlg)
#include "test_hksetupdlg.moc"
