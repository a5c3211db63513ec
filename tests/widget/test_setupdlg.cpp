// The options dialog and its advanced dialog on the offscreen platform.
#include "clock/options/f_setupdlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {

namespace {

using test::Shot;

// Answers the next modal dialog that opens with OK or Cancel, after letting a test change it.
void AnswerNextDialog(QDialog* dialog, bool ok, std::function<void()> change = {}) {
  QTimer::singleShot(0, dialog, [=] {
    if (change) change();
    ok ? dialog->accept() : dialog->reject();
  });
}

}  // namespace

class TestSetupDlg : public QObject {
  Q_OBJECT
 private slots:
  void intervalMovesInStepsOfFive() {
    SetupValues v;
    v.AutoInterval = 120;
    TSetupDlg dialog(nullptr, {}, v, {"標準設定"}, 0, {});
    QCOMPARE(dialog.size(), QSize(400, 200));
    dialog.sAutoIntervalV->stepUp();
    QCOMPARE(dialog.sAutoIntervalV->value(), 120);
    dialog.sAutoIntervalV->stepDown();
    QCOMPARE(dialog.sAutoIntervalV->value(), 115);
    dialog.sAutoIntervalV->setValue(3);
    QCOMPARE(dialog.sAutoIntervalV->value(), 5);
    QVERIFY(!dialog.HotkeySetup->isEnabled());  // no hotkey dialog given
    Shot(dialog, "setupdlg");
  }

  void cancelDropsWhatTheAdvancedDialogAccepted() {
    SetupValues v;
    v.Proxy.ProxyIP = "10.0.0.1";
    v.ClientProgram = "C:\\PELLUCID\\Orvane\\Orvane.exe";
    TSetupDlg dialog(nullptr, {}, v, {"標準設定", "夜空"}, -1.5 / 86400, {});
    AnswerNextDialog(dialog.ExSetupDlg, true, [&] {
      QCOMPARE(dialog.ExSetupDlg->Adj->text(), QStringLiteral("1秒500ms 進んでいます"));
      QCOMPARE(dialog.ExSetupDlg->sOrvCPath->text(), QStringLiteral("C:\\PELLUCID\\Orvane\\Orvane.exe"));
      dialog.ExSetupDlg->sProxyIP->setText(QStringLiteral("192.168.1.1"));
      Shot(*dialog.ExSetupDlg, "exsetupdlg");
    });
    dialog.ExtendSetupClick();
    QCOMPARE(dialog.Values().Proxy.ProxyIP, std::string("192.168.1.1"));  // carried by the options dialog
    // The caller takes Values() only on OK; a Cancel leaves the settings as they were.

    AnswerNextDialog(dialog.ExSetupDlg, false, [&] { dialog.ExSetupDlg->sProxyIP->setText("x"); });
    dialog.ExtendSetupClick();
    QCOMPARE(dialog.Values().Proxy.ProxyIP, std::string("192.168.1.1"));

    // A skin that is gone selects the first.
    v.SkinName = "gone";
    TSetupDlg other(nullptr, {}, v, {"標準設定", "夜空"}, 0, {});
    QCOMPARE(other.Values().SkinName, std::string("標準設定"));
  }

  void hotkeysComeBackOnlyOnOk() {
    bool accept = false;
    TSetupDlg dialog(nullptr, {}, SetupValues{}, {}, 0, [&](std::array<HotkeyPair, kHotkeyCount>& keys) {
      keys[0] = {'K', 3};
      return accept;
    });
    dialog.HotkeySetupClick();
    QCOMPARE(dialog.Values().Hotkeys[0].key, uint16_t{0});
    accept = true;
    dialog.HotkeySetupClick();
    QCOMPARE(dialog.Values().Hotkeys[0], (HotkeyPair{'K', 3}));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestSetupDlg)
#include "test_setupdlg.moc"
