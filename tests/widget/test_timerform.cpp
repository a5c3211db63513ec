// The mini timer on the offscreen platform, driven through its keys and clicks against a
// manual clock.
#include "clock/tools/f_timerform.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "clock/face/u_facefonts.h"
#include "common/clock.h"
#include "common/ini_file.h"
#include "tests/support/sound_support.h"
#include "tests/support/test_support.h"
#include "tests/support/tools_support.h"
#include "tests/support/widget_support.h"

namespace kw {

using test::Shot;

// Each test gets a fresh setup from SetUpTools() in init() and loses it in cleanup(); dir_, clock_
// and sounds_ used below come from test::ToolsFixture.
class TestTimerForm : public QObject, test::ToolsFixture {
  Q_OBJECT

  std::string Sound(const char* name) const { return dir_->File(name); }
  std::unique_ptr<TTimerForm> Timer() {
    // The form reads its files from the fixture's folder and its time from the manual clock, so no
    // result depends on the real time.
    auto form = std::make_unique<TTimerForm>(dir_->path(), clock_);
    // The tests tick it themselves.
    form->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(3600 * 1000);
    return form;
  }
  // Each step moves the manual clock 100 ms and only then runs the timer slot, so the slot always
  // sees the time already moved; ten steps make one second.
  static void Tick(TTimerForm& form, ManualClock& clock, int n) {
    for (int i = 0; i < n; ++i) {
      clock.AdvanceMs(100);
      form.Timer1Timer();
    }
  }
  // Samples one pixel near the left edge of the drawn display; the tests expect gray (64, 64, 64)
  // there while running and red (255, 0, 0) when the ringing starts.
  static QColor Background(TTimerForm& form) { return form.DisplayBitmap().Image().pixelColor(1, 39); }

 private slots:
  void initTestCase() { InstallFaceFontSubstitutions(); }
  void init() { SetUpTools(); }
  void cleanup() { TearDownTools(); }

  // Moved by the window manager to within 10 pixels of an edge of the work area, the timer
  // lies on that edge once it has come to rest; further away it stays.
  void timerSnapsToTheEdgesAtRest() {
    auto form = Timer();
    form->show();
    const QRect area = form->screen()->availableGeometry();
    // Places the frame so its right edge is area.right() - 6 (left + width - 1), inside the
    // 10-pixel snap distance; QTRY_COMPARE then polls until the snap has happened.
    form->move(area.right() - form->frameGeometry().width() - 5, area.top() + 100);  // 6 pixels short
    QTRY_COMPARE(form->frameGeometry().right(), area.right());
    // Thirty pixels from the left edge is outside the snap distance; the 400 ms wait gives the
    // form time to come to rest before its position is checked.
    form->move(area.left() + 30, area.top() + 100);
    QTest::qWait(400);
    QCOMPARE(form->pos(), QPoint(area.left() + 30, area.top() + 100));
  }

  void timerKeypadAndKeys() {
    auto t = Timer();
    t->show();
    QCOMPARE(t->windowTitle(), QStringLiteral("ミニタイマー"));
    QCOMPARE(t->size(), QSize(129, 218));
    // Digits enter from the right of a five-place field: "123" gives 00123.
    QTest::keyClicks(t.get(), "123");
    QCOMPARE(t->Timer.TimeVal, std::string("00123"));
    // A keypad button and a numeric-keypad key add digits like the main keys: 4 and then 5 turn
    // 00123 into 12345.
    QTest::mouseClick(t->bN[4], Qt::LeftButton);
    QTest::keyClick(t.get(), Qt::Key_5, Qt::KeypadModifier);
    QCOMPARE(t->Timer.TimeVal, std::string("12345"));
    QTest::keyClick(t.get(), Qt::Key_Escape);
    QCOMPARE(t->Timer.TimeVal, std::string("00000"));
    // D selects game time, and the RealTime button selects real time again.
    QTest::keyClick(t.get(), Qt::Key_D);
    QCOMPARE(t->Timer.TimeSystem, int32_t{TMiniTimer::GameTime});
    Shot(*t, "minitimer_idle_game");
    QTest::mouseClick(t->bReal, Qt::LeftButton);
    QCOMPARE(t->Timer.TimeSystem, int32_t{TMiniTimer::RealTime});
    // The recorder holds exactly three plays for all the input above, in this order.
    QCOMPARE(sounds_->Played(), (std::vector<std::string>{Sound("tms2.kws"), Sound("tms1.kws"), Sound("tms1.kws")}));
    // Nothing takes the focus away from the window's keys.
    for (QPushButton* b : t->findChildren<QPushButton*>()) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(t.get(), Qt::Key_H);
    QVERIFY(!t->isVisible());
  }

  void timerCountsDownRingsAndComesBack() {
    auto t = Timer();
    // Counts ActiveChanged calls: the test expects one when the countdown starts, none when the
    // ringing begins, and one more when it stops.
    int activeChanges = 0;  // the clock face's timer icon follows these
    t->ActiveChanged = [&activeChanges] { ++activeChanges; };
    t->show();
    // Five digits, 00090, mean 90 seconds in real time; Space starts the countdown.
    QTest::keyClicks(t.get(), "00090");
    QTest::keyClick(t.get(), Qt::Key_Space);
    QVERIFY(t->IsActive());
    QCOMPARE(activeChanges, 1);
    // Running: only RESET works.
    QVERIFY(!t->bReal->isEnabled() && !t->bVelmora->isEnabled() && !t->bStart->isEnabled() && !t->bN[0]->isEnabled());
    QVERIFY(t->bStop->isEnabled());
    QCOMPARE(t->Timer.Show().digits, std::string("00090"));
    Tick(*t, clock_, 10);
    QCOMPARE(t->Timer.Show().digits, std::string("00089"));
    QCOMPARE(Background(*t), QColor(64, 64, 64));
    Shot(*t, "minitimer_running");

    QTest::mouseClick(t->bHideForm, Qt::LeftButton);
    QVERIFY(!t->isVisible());
    // After 10 + 889 ticks, 89.9 s have passed and the form is still hidden; the next tick reaches
    // 90 s.
    Tick(*t, clock_, 889);
    QVERIFY(!t->isVisible());
    Tick(*t, clock_, 1);  // 90 s: the time is up and the window is back
    QVERIFY(t->isVisible());
    QCOMPARE(t->Timer.state(), TMiniTimer::Ringing);
    QCOMPARE(activeChanges, 1);
    QCOMPARE(sounds_->Played().back(), Sound("tms3.kws"));
    QCOMPARE(Background(*t), QColor(255, 0, 0));
    Shot(*t, "minitimer_ringing");
    // Ringing: the keypad and START silence it; the mode stays locked.
    QVERIFY(!t->bReal->isEnabled() && t->bStart->isEnabled() && t->bN[0]->isEnabled());
    // Half a second into the ringing the background is gray again while it still rings.
    Tick(*t, clock_, 5);
    QCOMPARE(Background(*t), QColor(64, 64, 64));
    // Clears the recorded calls so only what the key press causes is compared.
    sounds_->calls.clear();
    QTest::keyClick(t.get(), Qt::Key_X);  // any other key
    QCOMPARE(t->Timer.state(), TMiniTimer::Idle);
    QCOMPARE(sounds_->calls, std::vector<std::string>{"stop"});
    QVERIFY(!t->IsActive());
    QCOMPARE(activeChanges, 2);
    // Stopping puts the starting value back on the display.
    QCOMPARE(t->Timer.Show().digits, std::string("00090"));
    QVERIFY(t->bReal->isEnabled() && t->bStart->isEnabled());
  }

  void timerBeepsWithoutItsRingSound() {
    // With the ring sound file gone before the form is made, the form calls its Beep hook instead.
    std::filesystem::remove(Sound("tms3.kws"));
    auto t = Timer();
    int beeps = 0;
    t->Beep = [&beeps] { ++beeps; };
    QTest::keyClicks(t.get(), "1");
    QTest::keyClick(t.get(), Qt::Key_Return);
    // Ten ticks reach the 1-second end; the next 300 ticks are 30 s in which 31 beeps are counted,
    // and by then the ringing has ended by itself.
    Tick(*t, clock_, 10 + 300);
    QCOMPARE(beeps, 31);
    QCOMPARE(t->Timer.state(), TMiniTimer::Idle);
    QVERIFY(!t->isHidden());  // shown when the time came
  }

  void timerGameTimeDisplay() {
    auto t = Timer();
    t->show();
    QTest::keyClick(t.get(), Qt::Key_D);
    QTest::keyClicks(t.get(), "1");
    QTest::keyClick(t.get(), Qt::Key_Space);
    // In game time "1" is one game minute, 3.6 s of real time: 35 ticks (3.5 s) leave it running
    // and the 36th makes it ring.
    Tick(*t, clock_, 35);
    QVERIFY(t->IsActive());
    QCOMPARE(t->Timer.state(), TMiniTimer::Running);
    Shot(*t, "minitimer_game");
    // The digits are drawn light yellow in game time.
    const QImage& shown = t->DisplayBitmap().Image();
    // Scans the left 70 columns of each row for at least one pixel of that yellow.
    bool yellow = false;
    for (int y = 0; y < shown.height() && !yellow; ++y)
      for (int x = 0; x < 70 && !yellow; ++x) yellow = shown.pixelColor(x, y) == QColor(255, 255, 96);
    QVERIFY(yellow);
    Tick(*t, clock_, 1);  // 3.6 s: one game minute
    QCOMPARE(t->Timer.state(), TMiniTimer::Ringing);
  }

  void timerKeepsItsKeypadInTheSettings() {
    // Stores TimeVal without leading zeros and game time as the mode (TimeSystemSW=1), plus a
    // Window key the save must leave alone.
    test::WriteWindowsFile(dir_->File("kronwel.ini"),
                           "[Window]\nFLeft=12\n[MiniTimer]\nTimeVal=123\nTimeMem=00200\nTimeSystemSW=1\n");
    {
      // The block ends the form's life before the file is read back, so the values checked below
      // are on disk by then.
      auto t = Timer();
      QCOMPARE(t->Timer.TimeVal, std::string("00123"));
      QCOMPARE(t->Timer.TimeSystem, int32_t{TMiniTimer::GameTime});
      // 4 shifts in after 00123 to give 01234; R selects real time, stored as 0.
      QTest::keyClick(t.get(), Qt::Key_4);
      QTest::keyClick(t.get(), Qt::Key_R);
    }
    const IniFile ini(dir_->File("kronwel.ini"));
    QCOMPARE(ini.ReadString("MiniTimer", "TimeVal", ""), std::string("01234"));
    QCOMPARE(ini.ReadString("MiniTimer", "TimeMem", ""), std::string("00200"));
    QCOMPARE(ini.ReadInteger("MiniTimer", "TimeSystemSW", -1), 0);
    QCOMPARE(ini.ReadInteger("Window", "FLeft", 0), 12);
  }
};

}  // namespace kw

// QTEST_MAIN builds the main function that runs each private slot of the test class in turn.
QTEST_MAIN(kw::TestTimerForm)
#include "test_timerform.moc"
