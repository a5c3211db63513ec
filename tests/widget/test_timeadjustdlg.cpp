// The manual clock adjustment on the offscreen platform, driven by clicks and keys.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "clock/engine/u_orvtime.h"
#include "clock/tools/f_timeadjustdlg.h"
#include "clock/widgets/u_updown.h"
#include "common/clock.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {
namespace {

using test::At;
using test::Shot;

constexpr const char* kServers =
    "[ServerInfo]\nServers=3\n"
    "[ServerInfo1]\nServerName=Diana\nHTMLHead3=Diana:\n"
    "[ServerInfo2]\nServerName=Pallas\nHTMLHead3=Pallas:\n"
    "[ServerInfo3]\nServerName=Elmo\nHTMLHead3=Elmo:\n";

}  // namespace

class TestTimeAdjustDlg : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  ManualClock clock_{At(2026, 12, 11, 20, 0, 0, 300)};
  test::RecordingNotifier notifier_;
  test::RecordingTray tray_;
  std::vector<int32_t> sounds_;
  std::unique_ptr<TOrvTime> orv_;
  TDateTime lastUpdate_ = 0;

  std::unique_ptr<TTimeAdjustDlg> Dialog() {
    return std::make_unique<TTimeAdjustDlg>(
        TimeAdjustEnv{.orv = *orv_,
                      .notifier = notifier_,
                      .tray = &tray_,
                      .globalBalloon = true,
                      .playSoundEvent = [this](int32_t e) { sounds_.push_back(e); },
                      .pcNow = [this] { return clock_.Now(); }},
        lastUpdate_, QPixmap(QStringLiteral(KRONWEL_DATA "/skins/standard/panel.jpg")));
  }
  // An arrow key in the up-down's edit.
  static void Press(QLineEdit* edit, Qt::Key key) {
    edit->setFocus();
    QTest::keyClick(edit, key);
  }

 private slots:
  void initTestCase() { test::QuietOffscreenWarnings(); }
  void init() {
    dir_ = std::make_unique<test::TempDir>();
    test::WriteWindowsFile(dir_->File("httpctrl.cfg"), kServers);
    orv_ = std::make_unique<TOrvTime>(dir_->path(), clock_);
    orv_->Servers[0].RealBase = At(2026, 12, 11, 19, 0, 0, 125);
    orv_->Servers[0].GameBase = {0, 0, 0, 0};
    orv_->Servers[1].RealBase = At(2026, 12, 11, 18, 30);
    orv_->Servers[1].GameBase = {3, 12, 30, 0};
    orv_->Servers[2].RealBase = 0;  // no base
    notifier_ = {};
    tray_ = {};
    sounds_.clear();
    lastUpdate_ = 0;
    clock_.Set(At(2026, 12, 11, 20, 0, 0, 300));
  }

  void opensOnTheServersBase() {
    auto d = Dialog();
    d->SelectServer(1);
    d->show();
    QCOMPARE(d->tAdjustServer->count(), 3);
    QCOMPARE(d->tAdjustServer->currentText(), QStringLiteral("Pallas"));
    QCOMPARE(d->tAdjustMWeek->count(), 7);
    QCOMPARE(d->Fields(), (TAdjustFields{3, 12, 30}));
    QCOMPARE(d->RealBaseTimeLabel->text(), QStringLiteral("2026/12/11 18:30:00 000"));
    // The fields equal the base: nothing to apply, the base may be sent.
    QVERIFY(!d->OKBtn->isEnabled());
    QVERIFY(d->RemoteUpdateBtn->isEnabled());
    Shot(*d, "time_adjust");
    // A server without a base: nothing to send.
    d->SelectServer(2);
    QVERIFY(!d->RemoteUpdateBtn->isEnabled());
    QCOMPARE(d->RealBaseTimeLabel->text(), QStringLiteral("1899/12/30 00:00:00 000"));
  }

  void upDownsCarryAcrossHoursAndWeekdays() {
    auto d = Dialog();
    d->SelectServer(0);  // 天の日 0:00
    d->show();
    Press(d->Edit5, Qt::Key_Down);
    QCOMPARE(d->Fields(), (TAdjustFields{6, 23, 59}));  // from the first weekday to the last
    QCOMPARE(d->tAdjustMWeek->currentIndex(), 6);
    QCOMPARE(d->tAdjustMMin->value(), 59);
    QVERIFY(d->OKBtn->isEnabled());
    QVERIFY(!d->RemoteUpdateBtn->isEnabled());
    Press(d->Edit5, Qt::Key_Up);
    QCOMPARE(d->Fields(), (TAdjustFields{0, 0, 0}));
    QVERIFY(!d->OKBtn->isEnabled());
    Press(d->Edit4, Qt::Key_Down);
    QCOMPARE(d->Fields(), (TAdjustFields{6, 23, 0}));
    Press(d->Edit4, Qt::Key_Up);
    QCOMPARE(d->Fields(), (TAdjustFields{0, 0, 0}));
    d->SetFields({2, 5, 0});
    Press(d->Edit5, Qt::Key_Down);
    QCOMPARE(d->Fields(), (TAdjustFields{2, 4, 59}));
    // The edits are read-only, each with a horizontal up-down: left steps down, right up.
    QVERIFY(d->Edit4->isReadOnly() && d->Edit5->isReadOnly());
    QCOMPARE(d->tAdjustMMin->Down->arrowType(), Qt::LeftArrow);
    QVERIFY(d->tAdjustMMin->Down->geometry().right() < d->tAdjustMMin->Up->geometry().left());
    QTest::mouseClick(d->tAdjustMMin->Up, Qt::LeftButton);
    QCOMPARE(d->Fields(), (TAdjustFields{2, 5, 0}));
    QCOMPARE(d->Edit5->text(), QStringLiteral("0"));
    QTest::mouseClick(d->tAdjustMHour->Down, Qt::LeftButton);
    QCOMPARE(d->Fields(), (TAdjustFields{2, 4, 0}));
    QCOMPARE(d->Edit4->text(), QStringLiteral("4"));
    QTest::keyClicks(d->Edit4, QStringLiteral("9"));
    QCOMPARE(d->Edit4->text(), QStringLiteral("4"));
  }

  void applyThenSendThenAnyChangeAgain() {
    auto d = Dialog();
    d->SelectServer(1);
    d->show();
    d->tAdjustMWeek->setCurrentIndex(4);
    QVERIFY(d->OKBtn->isEnabled());
    QVERIFY(!d->RemoteUpdateBtn->isEnabled());
    // The label toggles the 500 ms correction.
    QTest::mouseClick(d->findChild<QLabel*>(QStringLiteral("Label6")), Qt::LeftButton);
    QVERIFY(d->t500msSup->isChecked());
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    const TOrvTimeSystem& s = orv_->Servers[1];
    QCOMPARE(ToMs(s.RealBase), ToMs(clock_.Now()) - 500);
    QCOMPARE(s.GameBase, (TGameWeekTime{4, 12, 30, 0}));
    QCOMPARE(d->RealBaseTimeLabel->text(), QStringLiteral("2026/12/11 19:59:59 800"));
    QCOMPARE(sounds_, std::vector<int32_t>{kUcManualSync});
    QCOMPARE(tray_.balloons.size(), size_t{1});
    QVERIFY(!d->OKBtn->isEnabled());
    QVERIFY(d->RemoteUpdateBtn->isEnabled());

    // Send: asked first; a No sends nothing.
    notifier_.answers = {false};
    QTest::mouseClick(d->RemoteUpdateBtn, Qt::LeftButton);
    QCOMPARE(notifier_.notices.size(), size_t{1});
    QCOMPARE(notifier_.notices[0].text, std::string(kRemoteConfirmText));
    // Sent within 30 s of the last accepted one: refused before the question.
    lastUpdate_ = clock_.Now() - 5.0 / 86400;
    QTest::mouseClick(d->RemoteUpdateBtn, Qt::LeftButton);
    QCOMPARE(notifier_.notices.back().text, std::string(kRemoteTooSoonText));
    QVERIFY(notifier_.notices.back().kind == NoticeKind::Error);

    // Any change disables sending until the next apply; "戻す" takes the base again.
    d->SetFields({4, 12, 30});
    Press(d->Edit4, Qt::Key_Up);
    QVERIFY(!d->RemoteUpdateBtn->isEnabled());
    QVERIFY(d->OKBtn->isEnabled());
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    QCOMPARE(d->Fields(), (TAdjustFields{4, 12, 30}));
    QVERIFY(d->RemoteUpdateBtn->isEnabled());
  }

  void takesTheCurrentGameTime() {
    auto d = Dialog();
    d->SelectServer(0);
    d->show();
    // One real hour after 天の日 0:00 the game shows 16:40 of the same day.
    QTest::mouseClick(d->Button2, Qt::LeftButton);
    QCOMPARE(d->Fields(), (TAdjustFields{0, 16, 40}));
    QVERIFY(d->OKBtn->isEnabled());
    // A base the server does not have yet is not touched until "更　新".
    QCOMPARE(orv_->Servers[0].GameBase, (TGameWeekTime{0, 0, 0, 0}));
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestTimeAdjustDlg)
#include "test_timeadjustdlg.moc"
