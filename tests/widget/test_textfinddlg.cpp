// The memo pad's find dialog on the offscreen platform: finding forwards with or without case,
// starting again from the top, and nothing to find.
#include "memo/f_textfinddlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "memo/f_notalu.h"
#include "tests/support/notalu_support.h"
#include "tests/support/test_support.h"

namespace kw {

class TestTextFindDlg : public QObject, test::NotaluFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { test::QuietOffscreenWarnings(); }
  void init() { SetUpNotalu(); }
  void cleanup() { TearDownNotalu(); }

  void findsForwards_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QList<int>>("starts");  // the matches in order, before wrapping
    QTest::newRow("match case") << "abc ABC abc" << "abc" << true << QList<int>{0, 8};
    QTest::newRow("any case") << "abc ABC abc" << "abc" << false << QList<int>{0, 4, 8};
    QTest::newRow("full width, after a surrogate pair")
        << "😀ａｂ\nＡＢ" << "ａｂ" << false << QList<int>{2, 5};
    QTest::newRow("full width, match case") << "😀ａｂ\nＡＢ" << "ａｂ" << true << QList<int>{2};
    QTest::newRow("overlapping") << "aaaa" << "aa" << true << QList<int>{0, 2};
    QTest::newRow("nowhere") << "abc" << "x" << false << QList<int>{};
  }
  void findsForwards() {
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(bool, matchCase);
    QFETCH(QList<int>, starts);
    WriteMemos({{"t", ""}});
    auto form = Shown();
    form->NotaluEdit->setPlainText(text);
    form->mFindClick();
    QVERIFY(form->FindDialog->isVisible());
    form->FindDialog->SetFindText(what);
    form->FindDialog->SetMatchCase(matchCase);

    for (int start : starts) {
      QTest::mouseClick(form->FindDialog->FindButton, Qt::LeftButton);
      const QTextCursor c = form->NotaluEdit->textCursor();
      QCOMPARE(c.selectionStart(), start);
      QCOMPARE(c.selectedText(), text.mid(start, what.size()));
    }
    QVERIFY(questions_.empty());

    // The end: asked whether to start again from the top; Yes finds the first match again
    // (or asks once more), No stops with the dialog closed.
    answers_ = {true};
    form->FindNext();
    QCOMPARE(questions_.front(), QString("見つかりませんでした。もう一度先頭から検索しますか？"));
    QCOMPARE(questionIcons_.front(), QMessageBox::Question);  // a confirmation, not a warning
    if (!starts.isEmpty()) {
      QCOMPARE(questions_.size(), size_t(1));
      QCOMPARE(form->NotaluEdit->textCursor().selectionStart(), starts.front());
      QVERIFY(form->FindDialog->isVisible());
    } else {
      QCOMPARE(questions_.size(), size_t(2));
      QVERIFY(!form->FindDialog->isVisible());
      QVERIFY(!form->NotaluEdit->textCursor().hasSelection());
    }
  }

  void findsNothingWithoutText() {
    WriteMemos({{"t", "abc"}});
    auto form = Open();
    form->FindDialog->SetFindText("");
    QVERIFY(!form->FindDialog->FindButton->isEnabled());
    form->FindNext();
    QVERIFY(questions_.empty());
    QVERIFY(!form->NotaluEdit->textCursor().hasSelection());
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestTextFindDlg)
#include "test_textfinddlg.moc"
