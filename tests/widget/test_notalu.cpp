/*
 * Checks TNotaluForm, the memo pad, on a fixture that writes the memo file and the ini file into a
 * temporary directory. Dialogs are recorded through its questions_, answers_ and notifier_
 * members, and each test replaces the form's own hooks (inputBox, isActive, askSaveFailure,
 * askSaveAsPath) with lambdas. The tests follow the memos through their whole life: which memo
 * opens from the stored MemoNo, how the edit box writes its text back into the selected memo
 * before the selection changes, and how dropping, moving, creating and renaming memos keep the
 * list and the Memos vector in step. Fading, saving on close, recovery when a save fails, and the
 * warning for a damaged file are covered too.
 */
#include "memo/f_notalu.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QtTest>
#include <climits>
#include <filesystem>
#include <memory>

#include "common/ini_file.h"
#include "tests/support/notalu_support.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

// The bodies hold a CRLF, a trailing CRLF and a tab; memos store CRLF while the edit box shows
// plain newlines.
const std::vector<ANotalu> kThree = {
    {"買い物", "牛乳\r\n卵"},
    {"予定", "10時 会議\r\n"},
    {"メモ", "Tab\tここ"},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The rows the list widget shows; comparing them with MemoTitles checks that the list tracks the
// Memos vector.
QStringList ListTitles(const TNotaluForm& form) {
  QStringList titles;
  for (int i = 0; i < form.NotaluList->count(); ++i) titles << form.NotaluList->item(i)->text();
  return titles;
}
QStringList MemoTitles(const TNotaluForm& form) {
  QStringList titles;
  for (const ANotalu& m : form.Memos) titles << Q(m.Title);
  return titles;
}

bool OnTop(const QWidget& w) { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

}  // namespace

class TestNotalu : public QObject, test::NotaluFixture {
  Q_OBJECT

  void WriteNotaluKey(const char* key, int value) {
    // Flush must succeed so that the form, opened afterwards, reads the key.
    IniFile ini(Ini());
    ini.WriteInteger("Notalu", key, value);
    QVERIFY(ini.Flush());
  }
  // Press and release are sent separately at the row's centre in the list's viewport, where the
  // list takes its mouse input.
  static void ClickRow(TNotaluForm& form, int row) {
    const QRect rect = form.NotaluList->visualItemRect(form.NotaluList->item(row));
    QTest::mousePress(form.NotaluList->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(form.NotaluList->viewport(), Qt::LeftButton, {}, rect.center());
  }

 private slots:
  void initTestCase() { test::QuietOffscreenWarnings(); }
  void init() { SetUpNotalu(); }
  void cleanup() { TearDownNotalu(); }

  void opensAtTheStoredMemo_data() {
    QTest::addColumn<int>("memoCount");
    // INT_MIN leaves the MemoNo key out of the ini.
    QTest::addColumn<int>("memoNo");  // INT_MIN: key missing
    QTest::addColumn<int>("selected");
    QTest::newRow("no key") << 3 << INT_MIN << 0;
    QTest::newRow("last") << 3 << 2 << 2;
    QTest::newRow("negative") << 3 << -5 << 0;
    // A stored number past the end selects nothing, while a negative one falls back to the first
    // row.
    QTest::newRow("one past the end") << 3 << 3 << -1;
    QTest::newRow("far past the end") << 3 << 99 << -1;
    QTest::newRow("no memos") << 0 << 0 << -1;
  }
  void opensAtTheStoredMemo() {
    QFETCH(int, memoCount);
    QFETCH(int, memoNo);
    QFETCH(int, selected);
    if (memoCount > 0) WriteMemos({kThree.begin(), kThree.begin() + memoCount});
    if (memoNo != INT_MIN) WriteNotaluKey("MemoNo", memoNo);

    auto form = Shown();
    // The list makes its first row current when it gets the focus; that selects nothing.
    form->activateWindow();
    // Waiting for activation makes sure the focus really reaches the list before the selection is
    // checked.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->NotaluList->setFocus(Qt::TabFocusReason);
    QCOMPARE(ListTitles(*form), MemoTitles(*form));
    QCOMPARE(form->Memos.size(), size_t(memoCount));
    QCOMPARE(form->SelectedRow(), selected);
    QCOMPARE(form->NotaluList->selectedItems().size(), selected < 0 ? 0 : 1);
    QCOMPARE(form->NotaluEdit->isEnabled(), selected >= 0);
    if (selected >= 0) {
      QCOMPARE(form->NotaluList->currentRow(), selected);
      QString shown = Q(kThree[size_t(selected)].Body);
      shown.replace("\r\n", "\n");
      // The CRLF in the stored body is shown as a plain newline in the edit.
      QCOMPARE(form->NotaluEdit->toPlainText(), shown);
    } else {
      QCOMPARE(form->NotaluEdit->toPlainText(), QString());
    }
    // A clean load raises no notice.
    QVERIFY(notifier_.notices.empty());
  }

  void readsTheWindowSettings_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QRect>("geometry");  // position and client size
    QTest::addColumn<bool>("fade");
    QTest::addColumn<bool>("onTop");
    // Without stored keys the window opens at 120,100, 400×240, not fading and on top.
    QTest::newRow("defaults") << "" << QRect(120, 100, 400, 240) << false << true;
    // The stored values are the reverse of the checkbox states: Fade=0 checks FadeSW, and
    // NoAlwaysTop=1 leaves NoAlwaysTop unchecked and the window not on top.
    QTest::newRow("stored") << "PosL=30\r\nPosT=40\r\nPosW=500\r\nPosH=300\r\nFade=0\r\n"
                               "NoAlwaysTop=1\r\n"
                            << QRect(30, 40, 500, 300) << true << false;
  }
  void readsTheWindowSettings() {
    QFETCH(QString, ini);
    QFETCH(QRect, geometry);
    QFETCH(bool, fade);
    QFETCH(bool, onTop);
    test::WriteBytes(Ini(), "[Notalu]\r\n" + ini.toStdString());

    auto form = Open();
    QCOMPARE(QRect(form->pos(), form->size()), geometry);
    QCOMPARE(form->FadeSW->isChecked(), fade);
    QCOMPARE(form->NoAlwaysTop->isChecked(), onTop);
    QCOMPARE(OnTop(*form), onTop);
    QCOMPARE(form->windowTitle(), QString("Notalu"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // After the window is shown, the splitter's first pane is 161 pixels wide.
    QCOMPARE(form->Splitter->sizes().value(0), 161);
    QCOMPARE(OnTop(*form), onTop);
  }

  void clickingAnotherTitleKeepsTheEditInTheFirstMemo() {
    WriteMemos(kThree);
    auto form = Shown();
    QCOMPARE(form->SelectedRow(), 0);
    QCOMPARE(form->NotaluList->visualItemRect(form->NotaluList->item(1)).height(), 15);

    form->NotaluEdit->setFocus();
    form->NotaluEdit->selectAll();
    // The typed text replaces the whole body; Return becomes a CRLF in the stored memo.
    QTest::keyClicks(form->NotaluEdit, "new");
    QTest::keyClick(form->NotaluEdit, Qt::Key_Return);
    QTest::keyClick(form->NotaluEdit, Qt::Key_Tab);  // types a tab, keeps the focus
    QTest::keyClicks(form->NotaluEdit, "text");
    QVERIFY(form->NotaluEdit->hasFocus());

    // The click first writes the edit back into memo 0 and then loads memo 1, whose own body is
    // untouched.
    ClickRow(*form, 1);
    QCOMPARE(form->SelectedRow(), 1);
    QCOMPARE(form->Memos[0].Body, std::string("new\r\n\ttext"));
    QCOMPARE(form->Memos[1], kThree[1]);
    QCOMPARE(form->NotaluEdit->toPlainText(), QString("10時 会議\n"));

    // Below the last row: nothing changes.
    const QRect last = form->NotaluList->visualItemRect(form->NotaluList->item(2));
    const QPoint below(last.center().x(), last.bottom() + 20);
    // The press lands on empty list space, hitting no item; the selection and the edit must
    // survive it.
    QVERIFY(!form->NotaluList->itemAt(below));
    QTest::mousePress(form->NotaluList->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(form->SelectedRow(), 1);
    QCOMPARE(form->NotaluList->selectedItems().size(), 1);
    QCOMPARE(form->NotaluEdit->toPlainText(), QString("10時 会議\n"));

    ClickRow(*form, 0);
    QCOMPARE(form->NotaluEdit->toPlainText(), QString("new\n\ttext"));
    QCOMPARE(form->Memos[1], kThree[1]);

    // A control-click would unselect the row; the memo stays selected, its edit in place.
    QTest::keyClicks(form->NotaluEdit, "!");
    const QPoint first = form->NotaluList->visualItemRect(form->NotaluList->item(0)).center();
    QTest::mouseClick(form->NotaluList->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
    QCOMPARE(form->SelectedRow(), 0);
    QCOMPARE(form->NotaluList->selectedItems().size(), 1);
    QCOMPARE(form->NotaluEdit->toPlainText(), QString("!new\n\ttext"));

    // The keyboard moves through the list the same way.
    form->NotaluList->setFocus();
    QTest::keyClick(form->NotaluList, Qt::Key_Down);
    QCOMPARE(form->SelectedRow(), 1);
    // Moving with the keyboard also writes the edit back into the memo first, converting newlines
    // to CRLF.
    QCOMPARE(form->Memos[0].Body, std::string("!new\r\n\ttext"));
    QCOMPARE(form->NotaluEdit->toPlainText(), QString("10時 会議\n"));
  }

  void editorKeepsTheBodyAsWritten() {
    // Windows line breaks (a trailing one too), tabs and no-break spaces survive a pass
    // through the editor.
    const std::string body = "a\tb\r\n\xC2\xA0" "c  \r\n\r\n";
    WriteMemos({{"t", body}});
    auto form = Open();
    // NotaluEditExit writes the edit back into the memo; the body must come back byte for byte.
    form->NotaluEditExit();
    QCOMPARE(form->Memos[0].Body, body);
  }

  void dropsTheSelectedMemo_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("titles");
    // After a drop, the selection stays on the same row if one remains there, otherwise moves to
    // the new last row, and is -1 when no memo is left.
    QTest::newRow("middle") << 3 << 1 << 1 << QStringList{"買い物", "メモ"};
    QTest::newRow("last") << 3 << 2 << 1 << QStringList{"買い物", "予定"};
    QTest::newRow("only") << 1 << 0 << -1 << QStringList{};
  }
  void dropsTheSelectedMemo() {
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(int, selected);
    QFETCH(QStringList, titles);
    WriteMemos({kThree.begin(), kThree.begin() + count});
    WriteNotaluKey("MemoNo", row);
    auto form = Open();
    // This edit belongs to the memo being dropped and must vanish with it, not be written into a
    // neighbour.
    form->NotaluEdit->setPlainText("edited, then dropped");
    const QString question = "「" + Q(kThree[size_t(row)].Title) + "」を削除します";

    // With answers_ empty, the question is answered No and nothing changes.
    form->mDropMemoClick();  // answered No
    QCOMPARE(questions_, std::vector<QString>{question});
    QCOMPARE(questionIcons_, std::vector<QMessageBox::Icon>{QMessageBox::Warning});
    QCOMPARE(form->Memos.size(), size_t(count));
    QCOMPARE(form->SelectedRow(), row);

    // The next question is answered Yes.
    answers_ = {true};
    form->mDropMemoClick();
    QCOMPARE(MemoTitles(*form), titles);
    QCOMPARE(ListTitles(*form), titles);
    QCOMPARE(form->SelectedRow(), selected);
    QCOMPARE(form->NotaluList->currentRow(), selected);
    QCOMPARE(form->NotaluEdit->isEnabled(), selected >= 0);
    // The dropped memo's text went with it.
    for (const ANotalu& m : form->Memos) QVERIFY(m.Body != "edited, then dropped");
    if (selected >= 0) {
      QString shown = Q(form->Memos[size_t(selected)].Body);
      QCOMPARE(form->NotaluEdit->toPlainText(), shown.replace("\r\n", "\n"));
    } else {
      QCOMPARE(form->NotaluEdit->toPlainText(), QString());
      questions_.clear();
      // With no memo selected, dropping neither asks nor changes anything.
      form->mDropMemoClick();  // nothing selected: not even asked
      QVERIFY(questions_.empty());
    }
  }

  void listMenuEnablesMovesThatExist_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("memoNo");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("first") << 3 << 0 << false << true;
    QTest::newRow("middle") << 3 << 1 << true << true;
    QTest::newRow("last") << 3 << 2 << true << false;
    QTest::newRow("only") << 1 << 0 << false << false;
    // MemoNo 3 with three memos selects nothing, so both moves are disabled.
    QTest::newRow("none selected") << 3 << 3 << false << false;
  }
  void listMenuEnablesMovesThatExist() {
    QFETCH(int, count);
    QFETCH(int, memoNo);
    QFETCH(bool, up);
    QFETCH(bool, down);
    WriteMemos({kThree.begin(), kThree.begin() + count});
    WriteNotaluKey("MemoNo", memoNo);
    auto form = Shown();
    // The actions are first set to the wrong states, so the checks prove that opening the popup
    // recomputes them.
    form->mvUP->setEnabled(!up);
    form->mvDOWN->setEnabled(!down);
    form->MemoListPopup->popup(form->mapToGlobal(QPoint(10, 10)));
    QCOMPARE(form->mvUP->isEnabled(), up);
    QCOMPARE(form->mvDOWN->isEnabled(), down);
    form->MemoListPopup->close();
  }

  void movesTheSelectedMemo() {
    WriteMemos(kThree);
    auto form = Open();
    // The edit text must travel with its memo as it moves, written back before each swap.
    form->NotaluEdit->setPlainText("moved along");

    // Moving up from the first row changes neither the order nor the selection.
    form->mvUPClick();  // already first
    QCOMPARE(MemoTitles(*form), (QStringList{"買い物", "予定", "メモ"}));
    QCOMPARE(form->SelectedRow(), 0);

    form->mvDOWNClick();
    QCOMPARE(MemoTitles(*form), (QStringList{"予定", "買い物", "メモ"}));
    form->mvDOWNClick();
    QCOMPARE(MemoTitles(*form), (QStringList{"予定", "メモ", "買い物"}));
    QCOMPARE(ListTitles(*form), MemoTitles(*form));
    QCOMPARE(form->SelectedRow(), 2);
    QCOMPARE(form->NotaluList->currentRow(), 2);
    QCOMPARE(form->NotaluEdit->toPlainText(), QString("moved along"));
    QCOMPARE(form->Memos[2].Body, std::string("moved along"));

    form->mvDOWNClick();  // already last
    QCOMPARE(form->SelectedRow(), 2);
    form->mvUPClick();
    QCOMPARE(MemoTitles(*form), (QStringList{"予定", "買い物", "メモ"}));
    QCOMPARE(ListTitles(*form), MemoTitles(*form));
    QCOMPARE(form->SelectedRow(), 1);
    // The memos that were moved past keep their own bodies.
    QCOMPARE(form->Memos[0], kThree[1]);
    QCOMPARE(form->Memos[2], kThree[2]);
  }

  void newMemo_data() {
    QTest::addColumn<int>("memoNo");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");  // empty: no memo made
    QTest::newRow("named") << 0 << true << "旅行" << "旅行";
    // An empty answer falls back to the prefilled title "(新規ﾒﾓ)"; a cancelled dialog makes no memo
    // at all.
    QTest::newRow("empty answer") << 0 << true << "" << "(新規ﾒﾓ)";
    QTest::newRow("prefill kept") << 0 << true << "(新規ﾒﾓ)" << "(新規ﾒﾓ)";
    QTest::newRow("cancelled") << 0 << false << "旅行" << "";
    // MemoNo 9 selects nothing, but a new memo is still appended at the end and selected.
    QTest::newRow("none selected") << 9 << true << "旅行" << "旅行";
  }
  void newMemo() {
    QFETCH(int, memoNo);
    QFETCH(bool, ok);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    WriteMemos(kThree);
    WriteNotaluKey("MemoNo", memoNo);
    auto form = Open();
    QVERIFY(OnTop(*form));
    const int before = form->SelectedRow();
    // This unsaved edit must be written into the previously selected memo before the new one takes
    // over.
    if (before >= 0) form->NotaluEdit->setPlainText("kept");
    QStringList asked;
    bool onTopWhileAsking = true;
    // The hook replaces the input dialog and records its caption, prompt, prefilled text and the
    // window's on-top state while it is asked.
    form->inputBox = [&](const QString& caption, const QString& prompt, QString& text) {
      asked << caption << prompt << text;
      onTopWhileAsking = OnTop(*form);
      text = answer;
      return ok;
    };

    form->mNewMemoClick();
    QCOMPARE(asked, (QStringList{"新しいﾒﾓを作る", "新しいﾒﾓのﾀｲﾄﾙを入力して下さい", "(新規ﾒﾓ)"}));
    // The form drops its on-top flag while the question is open and restores it afterwards.
    QVERIFY(!onTopWhileAsking);
    QVERIFY(OnTop(*form));
    if (title.isEmpty()) {
      QCOMPARE(form->Memos.size(), size_t(3));
      QCOMPARE(form->SelectedRow(), before);
      return;
    }
    QCOMPARE(form->Memos.size(), size_t(4));
    // A new memo is appended with the given title and an empty body.
    QCOMPARE(form->Memos[3], (ANotalu{title.toStdString(), ""}));
    QCOMPARE(ListTitles(*form), MemoTitles(*form));
    QCOMPARE(form->SelectedRow(), 3);
    QVERIFY(form->NotaluEdit->isEnabled());
    QCOMPARE(form->NotaluEdit->toPlainText(), QString());
    if (before >= 0) QCOMPARE(form->Memos[size_t(before)].Body, std::string("kept"));
  }

  void renamesTheSelectedMemo() {
    WriteMemos(kThree);
    WriteNotaluKey("MemoNo", 1);
    auto form = Open();
    form->NoAlwaysTop->setChecked(false);
    // Turning on-top off first shows that renaming does not switch it back on.
    form->NoAlwaysTopClick();
    QStringList asked;
    QString answer;
    bool ok = false;
    form->inputBox = [&](const QString& caption, const QString& prompt, QString& text) {
      asked << caption << prompt << text;
      text = answer;
      return ok;
    };

    answer = "無視";
    form->mEditMemoClick();  // cancelled
    QCOMPARE(asked, (QStringList{"ﾒﾓのﾀｲﾄﾙを変更", "ﾒﾓのﾀｲﾄﾙを入力して下さい", "予定"}));
    QCOMPARE(form->Memos[1].Title, std::string("予定"));

    ok = true;
    answer = "";
    form->mEditMemoClick();
    // Unlike a new memo, a rename accepts an empty answer, and the title becomes empty.
    QCOMPARE(form->Memos[1], (ANotalu{"", kThree[1].Body}));
    QCOMPARE(ListTitles(*form), (QStringList{"買い物", "", "メモ"}));
    QCOMPARE(form->SelectedRow(), 1);
    QVERIFY(!OnTop(*form));  // not on top before, not on top after

    // With the selection cleared, renaming does not even ask.
    form->NotaluSelect(-1);
    asked.clear();
    form->mEditMemoClick();
    QVERIFY(asked.isEmpty());
  }

  void fadesAfterTwoSecondsElsewhere() {
    auto form = Open();
    bool active = false;
    // The hook replaces the real activation check, so the test decides when the window counts as
    // active.
    form->isActive = [&] { return active; };

    // Fading off: never fades.
    form->FadeSW->setChecked(false);
    // With fading off, alpha stays at 250 however many ticks pass.
    for (int tick = 1; tick <= 30; ++tick) form->Timer1Timer();
    QCOMPARE(form->Alpha(), 250);

    form->FadeSW->setChecked(true);
    for (int round = 0; round < 2; ++round) {
      for (int tick = 1; tick <= 30; ++tick) {
        form->Timer1Timer();
        // The first 11 inactive ticks keep alpha at 250; from then on it drops by 10 per tick down
        // to a floor of 120: tick 12 gives 240, tick 24 gives 120.
        const int expected = tick <= 11 ? 250 : std::max(120, 250 - 10 * (tick - 11));
        QVERIFY2(form->Alpha() == expected, qPrintable(QString("tick %1").arg(tick)));
        QCOMPARE(form->windowOpacity(), expected / 255.0);
      }
      QCOMPARE(form->Alpha(), 120);
      // Active again: fully shown at the next tick, and the wait starts over.
      active = true;
      // One active tick restores full alpha and restarts the wait, so the second round repeats the
      // same sequence.
      form->Timer1Timer();
      QCOMPARE(form->Alpha(), 250);
      active = false;
    }
  }

  void closingWritesSettingsAndSavesMemos_data() {
    QTest::addColumn<int>("memoNo");
    QTest::newRow("memo selected") << 1;
    QTest::newRow("none selected") << -1;
  }
  void closingWritesSettingsAndSavesMemos() {
    QFETCH(int, memoNo);
    WriteMemos(kThree);
    // The other section in the ini must survive the form's writes when it closes.
    test::WriteBytes(Ini(), "[Window]\r\nLeft=7\r\n[Notalu]\r\nMemoNo=1\r\n");
    auto form = Open();
    form->NotaluEdit->setPlainText("一行目\n二行目");
    // Memo 1 is edited and written back before the selection changes; a selected memo then gets
    // new, unsaved editor text that closing must save.
    form->NotaluEditExit();
    form->NotaluSelect(memoNo);
    if (memoNo >= 0) form->NotaluEdit->setPlainText("閉じる前\n");
    form->move(300, 200);
    form->resize(500, 300);
    form->FadeSW->setChecked(true);
    form->NoAlwaysTop->setChecked(false);
    {
      // The clock writes its own key while the memo pad is open.
      IniFile clock(Ini());
      // Another writer changes Window/Top while the form is open; the test expects that value to
      // survive the close.
      clock.WriteString("Window", "Top", "9");
      QVERIFY(clock.Flush());
    }

    QVERIFY(form->close());

    const IniFile ini(Ini());
    QCOMPARE(ini.ReadInteger("Notalu", "PosL", 0), 300);
    QCOMPARE(ini.ReadInteger("Notalu", "PosT", 0), 200);
    QCOMPARE(ini.ReadInteger("Notalu", "PosW", 0), 500);
    QCOMPARE(ini.ReadInteger("Notalu", "PosH", 0), 300);
    // The checked FadeSW is stored as Fade=0 and the unchecked NoAlwaysTop as 1.
    QCOMPARE(ini.ReadInteger("Notalu", "Fade", 9), 0);
    QCOMPARE(ini.ReadInteger("Notalu", "NoAlwaysTop", 9), 1);
    // A cleared selection is stored as -1.
    QCOMPARE(ini.ReadInteger("Notalu", "MemoNo", 9), memoNo);
    QCOMPARE(ini.ReadString("Window", "Left", ""), std::string("7"));
    QCOMPARE(ini.ReadString("Window", "Top", ""), std::string("9"));

    std::vector<ANotalu> expected = kThree;
    // Newlines typed into the edit are saved as CRLF.
    expected[1].Body = "一行目\r\n二行目";
    if (memoNo >= 0) expected[size_t(memoNo)].Body = "閉じる前\r\n";
    const MemoLoad saved = LoadMemos(Ntm(), clock_);
    QVERIFY(!saved.damaged);
    QCOMPARE(saved.memos, expected);

    // Opening again finds everything as it was left.
    auto again = Open();
    QCOMPARE(again->Memos, expected);
    QCOMPARE(QRect(again->pos(), again->size()), QRect(300, 200, 500, 300));
    QVERIFY(again->FadeSW->isChecked());
    QVERIFY(!again->NoAlwaysTop->isChecked());
    QVERIFY(!OnTop(*again));
    // The stored -1 reopens at the first row, as any negative MemoNo does.
    QCOMPARE(again->SelectedRow(), memoNo < 0 ? 0 : memoNo);  // -1 reads as the first
  }

  void failedSaveAsksUntilSavedOrDiscarded_data() {
    QTest::addColumn<QList<int>>("answers");    // 0 retry, 1 save as, 2 discard
    QTest::addColumn<QStringList>("saveAsPaths");  // "" cancels the file dialog
    QTest::addColumn<QString>("savedTo");       // empty: nothing saved
    QTest::newRow("retry after the obstacle is gone") << QList<int>{0} << QStringList{}
                                                      << "kronwel.ntm";
    QTest::newRow("retry fails, then discard") << QList<int>{0, 2} << QStringList{} << "";
    QTest::newRow("discard") << QList<int>{2} << QStringList{} << "";
    QTest::newRow("save as") << QList<int>{1} << QStringList{"other.ntm"} << "other.ntm";
    QTest::newRow("save as cancelled, then discard")
        << QList<int>{1, 2} << QStringList{""} << "";
  }
  void failedSaveAsksUntilSavedOrDiscarded() {
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, saveAsPaths);
    QFETCH(QString, savedTo);
    WriteMemos(kThree);
    const std::string before = test::ReadFile(Ntm());
    // A directory at the .tmp path next to the memo file makes the save fail until it is removed.
    const std::string obstacle = Ntm() + ".tmp";
    fs::create_directory(obstacle);
    auto form = Shown();
    form->NotaluEdit->setPlainText("大事な変更");

    // Only the single-retry row clears the obstacle during the prompt, so that retry succeeds.
    const bool clearsObstacle = answers.size() == 1 && answers.front() == 0;
    QStringList errors;
    form->askSaveFailure = [&](const QString& error) {
      errors << error;
      // Being asked more times than there are answers aborts the test.
      if (errors.size() > answers.size()) qFatal("asked too often");
      if (clearsObstacle) fs::remove(obstacle);
      return answers[errors.size() - 1];
    };
    form->askSaveAsPath = [&] {
      if (saveAsPaths.isEmpty()) qFatal("unexpected file dialog");
      const QString name = saveAsPaths.takeFirst();
      // An empty name stands for a cancelled file dialog; any other name is placed in the
      // temporary directory.
      return name.isEmpty() ? name : Q(dir_->File(name.toStdString()));
    };

    // Closing succeeds in every row, including those where the changes are discarded.
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(errors.size(), answers.size());
    for (const QString& error : errors) QVERIFY(!error.isEmpty());
    QVERIFY(saveAsPaths.isEmpty());

    std::vector<ANotalu> expected = kThree;
    expected[0].Body = "大事な変更";
    // The original memo file stays byte for byte as it was unless the save went to it.
    if (savedTo != "kronwel.ntm") QCOMPARE(test::ReadFile(Ntm()), before);
    if (!savedTo.isEmpty())
      QCOMPARE(LoadMemos(dir_->File(savedTo.toStdString()), clock_).memos, expected);
  }

  void tellsOfADamagedFile() {
    std::string file;
    // A readable title and body, then a line that is not hex and one more encoded line; only the
    // first memo loads and a warning follows.
    file += EncodeLine(MemoTextToBytes("読める"), 3) + "\r\n";
    file += EncodeLine(MemoTextToBytes("本文"), 4) + "\r\n";
    file += "ZZ-not-hex\r\n" + EncodeLine(MemoTextToBytes("本文2"), 5) + "\r\n";
    test::WriteBytes(Ntm(), file);

    auto form = Open();
    QCOMPARE(MemoTitles(*form), QStringList{"読める"});
    QCOMPARE(notifier_.notices.size(), size_t(1));
    QCOMPARE(notifier_.notices[0].kind, NoticeKind::Warning);
    std::string backup;
    // The backup is found by its .bak extension, and the notice must name that file.
    for (const auto& entry : fs::directory_iterator(dir_->path()))
      if (entry.path().extension() == ".bak") backup = entry.path().filename().string();
    QVERIFY(!backup.empty());
    QCOMPARE(Q(notifier_.notices[0].text),
             "メモファイルの一部が読めませんでした。\n元のファイルを " + Q(backup) +
                 " に残しました。");
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestNotalu)
#include "test_notalu.moc"
