// The time converter and the mini timer on the offscreen platform, driven through their
// keys and clicks against a manual clock.
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "clock/engine/u_orvtime.h"
#include "clock/face/u_facefonts.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/tools/f_timecalc.h"
#include "clock/tools/f_timerform.h"
#include "clock/tools/u_timecalc.h"
#include "common/clock.h"
#include "common/ini_file.h"
#include "tests/support/sound_support.h"
#include "tests/support/test_support.h"
#include "tests/support/widget_support.h"

namespace kw {
namespace {

using test::At;
using test::Shot;

// The cell must exist, since item() gives null where no item was set.
QString Cell(QTableWidget* grid, int row, int column) { return grid->item(row, column)->text(); }

// Lists each entry of a combo box in order, so whole lists can be compared at once.
QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Selects an entry by its shown text; a text not in the list fails the test and leaves the
// selection unchanged.
void Choose(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  combo->setCurrentIndex(index);
}

// Joins the three real-date combo boxes as year/month/day, for example 2026/12/11.
QString RealDate(TTimeCalcForm& f) {
  return f.RDYear->currentText() + "/" + f.RDMonth->currentText() + "/" + f.RDDay->currentText();
}

}  // namespace

// Runs both tools against files made afresh in init(): a temporary folder with a two-server
// configuration and three sound files, plus a manual clock, a recording notifier and a recording
// sound output.
class TestTools : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  // The only clock the forms see; tests move it with Set or AdvanceMs.
  ManualClock clock_;
  // Rebuilt by each StartAt call, so a converter form must be made after the last StartAt of its
  // test.
  std::unique_ptr<TOrvTime> orv_;
  // Collects the notices the forms raise; init() empties it.
  test::RecordingNotifier notifier_;
  // Shared with the sound output handed to the engine, so the tests can read what was played or
  // stopped.
  std::shared_ptr<test::SoundCalls> sounds_;

  // Two servers; server 1 shows 水の日 09:30:00 at the clock's time, server 0 天の日 00:00.
  void StartAt(TDateTime now) {
    // After the engine is built, both servers' bases are written over, so whatever it loaded from
    // the folder gives way to these fixed pairs tied to now.
    clock_.Set(now);
    orv_ = std::make_unique<TOrvTime>(dir_->path(), clock_);
    orv_->Servers[0].RealBase = now;
    orv_->Servers[0].GameBase = {};
    orv_->Servers[1].RealBase = now;
    orv_->Servers[1].GameBase = {3, 9, 30, 0};
  }
  std::unique_ptr<TTimeCalcForm> Calc(int32_t server = 1) {
    return std::make_unique<TTimeCalcForm>(*orv_, server, notifier_, nullptr, QLocale(QLocale::Japanese));
  }
  std::string Sound(const char* name) const { return dir_->File(name); }
  std::unique_ptr<TTimerForm> Timer() {
    auto form = std::make_unique<TTimerForm>(dir_->path(), clock_);
    // The tests tick it themselves.
    form->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(3600 * 1000);
    return form;
  }
  static void Tick(TTimerForm& form, ManualClock& clock, int n) {
    for (int i = 0; i < n; ++i) {
      clock.AdvanceMs(100);
      form.Timer1Timer();
    }
  }
  static QColor Background(TTimerForm& form) { return form.DisplayBitmap().Image().pixelColor(1, 39); }

 private slots:
  void initTestCase() { InstallFaceFontSubstitutions(); }
  void init() {
    dir_ = std::make_unique<test::TempDir>();
    // Two servers, whose names become the server list and the row names of the real-to-game table.
    test::WriteWindowsFile(dir_->File("httpctrl.cfg"),
                           "[ServerInfo]\nServers=2\n"
                           "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                           "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n");
    // Each sound file holds only the four bytes RIFF; the beep test removes one to see the form
    // without it.
    for (const char* f : {"tms1.kws", "tms2.kws", "tms3.kws"}) test::WriteBytes(dir_->File(f), "RIFF");
    sounds_ = std::make_shared<test::SoundCalls>();
    TAppInfos unused;
    QVERIFY(InitSoundEngine({.programFolder = dir_->path(),
                             .settings = &unused,
                             .notifier = &notifier_,
                             .output = std::make_unique<test::RecordingSoundOutput>(sounds_)}));
    // Drops any notices the setup produced, so each test counts only its own.
    notifier_.notices.clear();
    // At this moment server 1 reads 水の日 09:30 and server 0 天の日 00:00.
    StartAt(At(2026, 12, 11, 20, 0));  // a Friday
  }
  void cleanup() {
    // Closes the engine before the next init() starts it again, and releases orv_ so the next test
    // builds its own.
    CloseSoundEngine();
    orv_.reset();
  }

  // ---- The time converter ------------------------------------------------------------

  void converterOpensAtTheCurrentTimesAndConverts() {
    auto f = Calc();
    QCOMPARE(f->windowTitle(), QStringLiteral("時間相互変換計算器"));
    QCOMPARE(Items(f->DRServer), QStringList({"ディアナ", "ポーラ"}));
    // Server 1, the one Calc passes by default, is preselected.
    QCOMPARE(f->DRServer->currentIndex(), 1);
    QCOMPARE(Items(f->DRWeek).first(), QStringLiteral("毎日"));
    QCOMPARE(f->DRWeek->itemText(7), QStringLiteral("沌の日"));
    QCOMPARE(f->DRWeek->currentIndex(), 0);
    // The game side starts at the server's game time, the real side at now.
    QCOMPARE(f->DRHour->currentText() + ":" + f->DRMinute->currentText(), QStringLiteral("09:30"));
    // The year list holds the current year and the next.
    QCOMPARE(Items(f->RDYear), QStringList({"2026", "2027"}));
    QCOMPARE(RealDate(*f), QStringLiteral("2026/12/11"));
    QCOMPARE(f->RDDay->count(), 31);
    QCOMPARE(f->RDHour->currentText() + ":" + f->RDMinute->currentText(), QStringLiteral("20:00"));
    QCOMPARE(f->DRResult->columnWidth(0), 40);
    QCOMPARE(f->DRResult->columnWidth(1), 211);
    QCOMPARE(f->RDResult->columnWidth(0), 64);
    QCOMPARE(f->RDResult->columnWidth(1), 187);

    // Every day: one game day (1 h 26 min 24 s) apart, across midnight.
    const QStringList everyDay = {"今日(金)  20時00分00秒", "今日(金)  21時26分24秒", "今日(金)  22時52分48秒",
                                  "明日(土)  00時19分12秒", "明日(土)  01時45分36秒"};
    // With every day chosen and 09:30 as the game time, the first match is now, 20:00:00; each
    // next is 5184 s later, so the fourth, 20:00 + 3 × 1:26:24 = 00:19:12, falls on Saturday and
    // reads 明日.
    for (int k = 0; k < 5; ++k) {
      QCOMPARE(Cell(f->DRResult, k, 0), QStringLiteral("%1回目").arg(k + 1));
      QCOMPARE(Cell(f->DRResult, k, 1), everyDay[k]);
    }
    // 火の日: one game week (10 h 4 min 48 s) apart; later days show the date.
    Choose(f->DRWeek, QStringLiteral("火の日"));
    // The first 火の日 09:30 comes one game day after now and each next one 36288 s (7 × 5184) later;
    // from the third calendar day on, the full date is shown.
    const QStringList tuesday = {"今日(金)  21時26分24秒", "明日(土)  07時31分12秒", "明日(土)  17時36分00秒",
                                 "2026年12月13日(日)  03時40分48秒", "2026年12月13日(日)  13時45分36秒"};
    for (int k = 0; k < 5; ++k) QCOMPARE(Cell(f->DRResult, k, 1), tuesday[k]);

    // Real to game, each server in its row.
    QCOMPARE(Cell(f->RDResult, 0, 0), QStringLiteral("ディアナ"));
    QCOMPARE(Cell(f->RDResult, 0, 1), QStringLiteral("天の日  00時00分"));
    QCOMPARE(Cell(f->RDResult, 1, 1), QStringLiteral("水の日  09時30分"));
    // 60 real seconds × 86400 / 5184 = 1000 game seconds, 16 min 40 s; only hours and minutes are
    // shown, so 00:00 becomes 00:16.
    Choose(f->RDMinute, QStringLiteral("01"));  // 1 real minute: 16 game minutes 40 s
    QCOMPARE(Cell(f->RDResult, 0, 1), QStringLiteral("天の日  00時16分"));
    QCOMPARE(Cell(f->RDResult, 1, 1), QStringLiteral("水の日  09時46分"));

    f->show();
    Shot(*f, "timecalc_game_to_real");
    // Index 1 is the real-to-game tab.
    f->Tabs->setCurrentIndex(1);
    Shot(*f, "timecalc_real_to_game");
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    QVERIFY(!f->isVisible());
  }

  void converterResultsKeepTheMomentOfTheLastChoice() {
    // One minute before midnight, so a two-minute clock move crosses into Saturday.
    StartAt(At(2026, 12, 11, 23, 59, 0));
    auto f = Calc();
    // 09:31 is one game minute after 09:30: 60 × 5184 / 86400 = 3.6 s, shown as 03 seconds.
    Choose(f->DRMinute, QStringLiteral("31"));  // one game minute ahead: 3.6 s
    QCOMPARE(Cell(f->DRResult, 0, 1), QStringLiteral("今日(金)  23時59分03秒"));
    // Past midnight the list still says today until a choice recomputes it.
    clock_.AdvanceMs(120000);
    // Showing and hiding do not recompute, so the first result still says 今日(金).
    f->show();
    f->hide();
    f->show();
    QCOMPARE(Cell(f->DRResult, 0, 1), QStringLiteral("今日(金)  23時59分03秒"));
    // A new choice recomputes against the moved clock, where today is Saturday.
    Choose(f->DRHour, QStringLiteral("10"));
    QVERIFY(Cell(f->DRResult, 0, 1).startsWith(QStringLiteral("今日(土)")));
  }

  void converterMonthsHaveTheirDays() {
    StartAt(At(2027, 1, 31, 12, 0));
    auto f = Calc();
    QCOMPARE(Items(f->RDYear), QStringList({"2027", "2028"}));
    QCOMPARE(RealDate(*f), QStringLiteral("2027/01/31"));
    // April has 30 days, so the chosen 31st becomes the 30th.
    Choose(f->RDMonth, QStringLiteral("04"));  // the 31st becomes the 30th
    QCOMPARE(f->RDDay->count(), 30);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/04/30"));
    Choose(f->RDYear, QStringLiteral("2028"));
    Choose(f->RDMonth, QStringLiteral("02"));  // a leap year
    QCOMPARE(f->RDDay->count(), 29);
    QCOMPARE(RealDate(*f), QStringLiteral("2028/02/29"));
    const QString leapDay = Cell(f->RDResult, 1, 1);
    // Another year shortens February: the 28th, with its own game times.
    Choose(f->RDYear, QStringLiteral("2027"));
    // February 2027 has 28 days: the 29th becomes the 28th and the results are recomputed for it.
    QCOMPARE(f->RDDay->count(), 28);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/02/28"));
    QVERIFY(Cell(f->RDResult, 1, 1) != leapDay);
    // The expected text comes from the engine itself for 12:00 on that day at server 1.
    QCOMPARE(Cell(f->RDResult, 1, 1).toStdString(),
             GameTimeText(orv_->GameSecondsOfWeek(1, At(2027, 2, 28, 12, 0))));
  }

  void converterTodayAndTomorrow() {
    // New Year's Eve, so tomorrow crosses into 2027, the second listed year.
    StartAt(At(2026, 12, 31, 22, 0));
    auto f = Calc();
    f->Tabs->setCurrentIndex(1);
    Choose(f->RDMonth, QStringLiteral("02"));
    QCOMPARE(f->RDDay->count(), 28);
    Choose(f->RDHour, QStringLiteral("07"));
    // Today takes the date from the clock and fits the day list to December; the chosen hour is
    // kept.
    QTest::mouseClick(f->RDToday, Qt::LeftButton);
    QCOMPARE(RealDate(*f), QStringLiteral("2026/12/31"));
    QCOMPARE(f->RDDay->count(), 31);
    QCOMPARE(f->RDHour->currentText(), QStringLiteral("07"));  // the time stays as chosen
    QTest::mouseClick(f->RDTomorrow, Qt::LeftButton);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/01/01"));
    QCOMPARE(Cell(f->RDResult, 1, 1).toStdString(),
             GameTimeText(orv_->GameSecondsOfWeek(1, At(2027, 1, 1, 7, 0))));
    // No notices so far, since both dates' years are in the list.
    QVERIFY(notifier_.notices.empty());

    // A year beyond the two listed at the start: the user is told; month and day still move.
    clock_.Set(At(2028, 3, 5, 9, 0));
    // 2028 is not in the list {2026, 2027}: the year stays 2027, one error notice is raised, and
    // month and day still move to 03/05.
    QTest::mouseClick(f->RDToday, Qt::LeftButton);
    QCOMPARE(notifier_.notices.size(), size_t{1});
    QCOMPARE(notifier_.notices[0].text, std::string("年の指定に失敗しました。"));
    QCOMPARE(notifier_.notices[0].kind, NoticeKind::Error);
    QCOMPARE(RealDate(*f), QStringLiteral("2027/03/05"));
  }

  // ---- The mini timer ----------------------------------------------------------------

  void timerKeypadAndKeys() {
    auto t = Timer();
    t->show();
    QCOMPARE(t->windowTitle(), QStringLiteral("ミニタイマー"));
    QCOMPARE(t->size(), QSize(129, 218));
    // Digits shift in from the right of five places: "123" gives 00123.
    QTest::keyClicks(t.get(), "123");
    QCOMPARE(t->Timer.TimeVal, std::string("00123"));
    QTest::mouseClick(t->bN[4], Qt::LeftButton);
    QTest::keyClick(t.get(), Qt::Key_5, Qt::KeypadModifier);
    QCOMPARE(t->Timer.TimeVal, std::string("12345"));
    // Escape zeros the field; D then selects game time and the RealTime button undoes it.
    QTest::keyClick(t.get(), Qt::Key_Escape);
    QCOMPARE(t->Timer.TimeVal, std::string("00000"));
    QTest::keyClick(t.get(), Qt::Key_D);
    QCOMPARE(t->Timer.TimeSystem, int32_t{TMiniTimer::GameTime});
    Shot(*t, "minitimer_idle_game");
    QTest::mouseClick(t->bReal, Qt::LeftButton);
    QCOMPARE(t->Timer.TimeSystem, int32_t{TMiniTimer::RealTime});
    // Exactly three plays are recorded for all the input above.
    QCOMPARE(sounds_->Played(), (std::vector<std::string>{Sound("tms2.kws"), Sound("tms1.kws"), Sound("tms1.kws")}));
    // Nothing takes the focus away from the window's keys.
    for (QPushButton* b : t->findChildren<QPushButton*>()) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(t.get(), Qt::Key_H);
    QVERIFY(!t->isVisible());
  }

  void timerCountsDownRingsAndComesBack() {
    auto t = Timer();
    t->show();
    // 90 seconds; Space starts it, after which only RESET stays enabled.
    QTest::keyClicks(t.get(), "00090");
    QTest::keyClick(t.get(), Qt::Key_Space);
    QVERIFY(t->IsActive());
    // Running: only RESET works.
    QVERIFY(!t->bReal->isEnabled() && !t->bVelmora->isEnabled() && !t->bStart->isEnabled() && !t->bN[0]->isEnabled());
    QVERIFY(t->bStop->isEnabled());
    QCOMPARE(t->Timer.Show().digits, std::string("00090"));
    // Ten ticks of 100 ms make one second: 90 becomes 89.
    Tick(*t, clock_, 10);
    QCOMPARE(t->Timer.Show().digits, std::string("00089"));
    QCOMPARE(Background(*t), QColor(64, 64, 64));
    Shot(*t, "minitimer_running");

    QTest::mouseClick(t->bHideForm, Qt::LeftButton);
    QVERIFY(!t->isVisible());
    // 89.9 s after the start the form is still hidden; the next tick ends the countdown and shows
    // it.
    Tick(*t, clock_, 889);
    QVERIFY(!t->isVisible());
    Tick(*t, clock_, 1);  // 90 s: the time is up and the window is back
    QVERIFY(t->isVisible());
    QCOMPARE(t->Timer.state(), TMiniTimer::Ringing);
    QCOMPARE(sounds_->Played().back(), Sound("tms3.kws"));
    QCOMPARE(Background(*t), QColor(255, 0, 0));
    Shot(*t, "minitimer_ringing");
    // Ringing: the keypad and START silence it; the mode stays locked.
    QVERIFY(!t->bReal->isEnabled() && t->bStart->isEnabled() && t->bN[0]->isEnabled());
    // Half a second into the ringing the background is gray again.
    Tick(*t, clock_, 5);
    QCOMPARE(Background(*t), QColor(64, 64, 64));
    // Cleared so only what the key press causes is compared.
    sounds_->calls.clear();
    QTest::keyClick(t.get(), Qt::Key_X);  // any other key
    QCOMPARE(t->Timer.state(), TMiniTimer::Idle);
    QCOMPARE(sounds_->calls, std::vector<std::string>{"stop"});
    QVERIFY(!t->IsActive());
    // Stopping restores the starting value.
    QCOMPARE(t->Timer.Show().digits, std::string("00090"));
    QVERIFY(t->bReal->isEnabled() && t->bStart->isEnabled());
  }

  void timerBeepsWithoutItsRingSound() {
    // Removed before the form is made; the Beep hook is called in its place.
    std::filesystem::remove(Sound("tms3.kws"));
    auto t = Timer();
    int beeps = 0;
    t->Beep = [&beeps] { ++beeps; };
    QTest::keyClicks(t.get(), "1");
    QTest::keyClick(t.get(), Qt::Key_Return);
    // Ten ticks reach the end of 1 s, then 30 s of ringing give 31 beeps, and the timer is idle
    // again by itself.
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
    // 35 ticks are 3.5 s, short of the 3.6 s game minute.
    Tick(*t, clock_, 35);
    QVERIFY(t->IsActive());
    QCOMPARE(t->Timer.state(), TMiniTimer::Running);
    Shot(*t, "minitimer_game");
    // The digits are drawn light yellow in game time.
    const QImage& shown = t->DisplayBitmap().Image();
    bool yellow = false;
    // Looks for the yellow anywhere in the left 70 columns.
    for (int y = 0; y < shown.height() && !yellow; ++y)
      for (int x = 0; x < 70 && !yellow; ++x) yellow = shown.pixelColor(x, y) == QColor(255, 255, 96);
    QVERIFY(yellow);
    Tick(*t, clock_, 1);  // 3.6 s: one game minute
    QCOMPARE(t->Timer.state(), TMiniTimer::Ringing);
  }

  void timerKeepsItsKeypadInTheSettings() {
    // TimeVal is stored without leading zeros and game time as the mode; the Window key must
    // survive the save.
    test::WriteWindowsFile(dir_->File("kronwel.ini"),
                           "[Window]\nFLeft=12\n[MiniTimer]\nTimeVal=123\nTimeMem=00200\nTimeSystemSW=1\n");
    {
      // The block destroys the form before the file is read back.
      auto t = Timer();
      QCOMPARE(t->Timer.TimeVal, std::string("00123"));
      QCOMPARE(t->Timer.TimeSystem, int32_t{TMiniTimer::GameTime});
      // 4 turns 00123 into 01234; R selects real time, saved as 0.
      QTest::keyClick(t.get(), Qt::Key_4);
      QTest::keyClick(t.get(), Qt::Key_R);
    }
    const IniFile ini(dir_->File("kronwel.ini"));
    QCOMPARE(ini.ReadString("MiniTimer", "TimeVal", ""), std::string("01234"));
    QCOMPARE(ini.ReadString("MiniTimer", "TimeMem", ""), std::string("00200"));
    QCOMPARE(ini.ReadInteger("MiniTimer", "TimeSystemSW", -1), 0);
    // The unrelated Window key is kept as it was.
    QCOMPARE(ini.ReadInteger("Window", "FLeft", 0), 12);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestTools)
#include "test_tools.moc"
