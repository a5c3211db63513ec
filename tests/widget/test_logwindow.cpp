/*
 * Checks TLogForm, the log window, against a ManualClock and a log file in a fresh temporary
 * directory. Each test builds a form, feeds it text through WriteLog, and then checks four things:
 * the pixels of its offscreen canvas, the cursor's x position, the lines written to the file, and
 * the auto-hide counter. Logging to the file happens only when the file already exists, and
 * drawing happens only when LogViewer is set before FadeIn. PixelsWhere and the colour predicates
 * turn the canvas into bounding boxes, so assertions can say where ink landed without depending on
 * exact glyph shapes.
 */
#include "clock/window/f_logwindow.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <QFontMetrics>
#include <QtTest>

#include "tests/support/test_support.h"

namespace kw {
namespace {

// The window and canvas size that fadeInShowsAnEmptyFramedWindow asserts; frame probes and the
// bottom text band are placed from it.
constexpr int W = 320;
constexpr int H = 180;

// The smallest rectangle holding every pixel of the area that matches, empty when none does.
template <typename Pred>
QRect PixelsWhere(const QImage& img, const QRect& area, Pred pred) {
  // A null QRect united with each matching 1×1 rect grows to their bounds; if no pixel matches, it
  // stays null and compares equal to QRect().
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (pred(img.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// Inside the frame and its blank margin.
const QRect kInside(2, 2, W - 4, H - 4);

// Any pixel that is not pure white counts, so antialiased glyph edges are caught as well.
bool IsInk(const QColor& c) { return c != QColor(Qt::white); }
// Red text on white keeps the red channel full wherever it blends.
bool IsNotRedInk(const QColor& c) { return c.red() < 250; }
// Only pixels close to pure red pass, which picks out the solid cores of red glyphs rather than
// their blended edges.
bool IsStrongRed(const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }

}  // namespace

class TestLogWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  std::string path_;
  // Starts at the same instant that init resets to, so every expected file line carries that
  // timestamp.
  ManualClock clock_{test::At(2026, 3, 4, 9, 5, 3)};

  // A window with LogViewer on, faded in.
  std::unique_ptr<TLogForm> Shown() {
    // LogViewer must be set before FadeIn; the hidden test shows that FadeIn without it leaves the
    // window invisible.
    auto form = std::make_unique<TLogForm>(clock_, path_);
    form->LogViewer = true;
    form->FadeIn();
    return form;
  }
  // The height of one scrolled line: four steps of a quarter of the line height.
  static int ScrollHeight(const TLogForm& form) {
    // One text line is the font height plus one pixel, and a scroll rounds it down to a multiple
    // of four: d = 17 gives 4 * (17 / 4) = 16.
    const int d = QFontMetrics(form.font()).height() + 1;
    return 4 * (d / 4);
  }

 private slots:
  void initTestCase() { test::QuietOffscreenWarnings(); }
  void init() {
    // Each test gets a new directory, so the log file is absent unless the test writes it.
    dir_ = std::make_unique<test::TempDir>();
    path_ = dir_->File("debug.log");
    clock_.Set(test::At(2026, 3, 4, 9, 5, 3));
  }
  void cleanup() { dir_.reset(); }

  // Here the path has no file and LogViewer is off, so neither the canvas, the cursor, the colour
  // nor the file may change.
  void staysHiddenAndSilentWithoutLogViewerOrFile() {
    {
      TLogForm form(clock_, path_);
      const QImage before = form.Canvas();
      form.FadeIn();
      form.WriteLog("\003clRed");
      form.WriteLog("Starting Kronwel\r");
      QVERIFY(!form.isVisible());
      QCOMPARE(form.windowOpacity(), 0.0);
      QCOMPARE(form.Canvas(), before);
      // Cursor 2 is the left margin, just inside the one-pixel frame and its blank pixel.
      QCOMPARE(form.Cursor(), 2);
      // Hidden, even a colour switch is left alone.
      QCOMPARE(form.TextColor(), QColor(Qt::black));
    }
    // Checked after the scope closes, so not even the destructor may create the file.
    QVERIFY(!std::filesystem::exists(path_));
  }

  void logsCreationAndDestruction() {
    // An existing empty file turns logging on; construction appends a start line and destruction a
    // stop line, each stamped from the clock at that moment.
    test::WriteBytes(path_, "");
    auto form = std::make_unique<TLogForm>(clock_, path_);
    QCOMPARE(test::ReadWindowsFile(path_), std::string("-----\nLogging Start at 2026/03/04 9:05:03\n"));
    // Moving the clock before destruction shows that the stop line takes the time of destruction,
    // not of construction.
    clock_.Set(test::At(2026, 3, 5));
    form.reset();
    QCOMPARE(test::ReadWindowsFile(path_), std::string("-----\nLogging Start at 2026/03/04 9:05:03\n"
                                                "Logging Stop at 2026/03/05\n"));
  }

  void fadeInShowsAnEmptyFramedWindow() {
    test::WriteBytes(path_, "");
    auto form = Shown();
    form->WriteLog("old text");
    form->FadeOut();
    QVERIFY(!form->isVisible());
    // Writing text and fading out first shows that FadeIn wipes earlier text: the inside is
    // checked for no ink below.
    form->FadeIn();
    QVERIFY(form->isVisible());
    QCOMPARE(form->size(), QSize(W, H));
    // Opacity is 192 out of 255, so the shown window is partly see-through.
    QCOMPARE(form->windowOpacity(), 192 / 255.0);
    QCOMPARE(QFontInfo(form->font()).family(), QStringLiteral("IPAGothic"));
    const QImage& c = form->Canvas();
    QCOMPARE(c.size(), QSize(W, H));
    QCOMPARE(PixelsWhere(c, kInside, IsInk), QRect());
    // One-pixel black edge with the four corners cut.
    for (QPoint p : {QPoint(1, 0), QPoint(W - 2, 0), QPoint(W - 1, 1), QPoint(W - 1, H - 2),
                     QPoint(W - 2, H - 1), QPoint(1, H - 1), QPoint(0, H - 2), QPoint(0, 1),
                     QPoint(W / 2, 0), QPoint(0, H / 2)})
      QCOMPARE(c.pixelColor(p), QColor(Qt::black));
    // The corners and the pixels diagonally inside them stay white: the corners are cut and the
    // frame is one pixel thick.
    for (QPoint p : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(W - 1, H - 1), QPoint(0, H - 1),
                     QPoint(1, 1), QPoint(W - 2, H - 2)})
      QCOMPARE(c.pixelColor(p), QColor(Qt::white));
  }

  void progressLinesGoOnlyToTheFile() {
    test::WriteBytes(path_, "");
    auto form = Shown();
    form->WriteLog("abc");
    // Knock a pixel out of the frame: a line that draws anything would redraw it.
    const_cast<QImage&>(form->Canvas()).setPixelColor(W / 2, 0, Qt::white);
    const QImage before = form->Canvas();
    const int cursor = form->Cursor();
    // A line starting with ':' goes only to the file: the canvas and the cursor stay as they were,
    // and the file gets the text with its carriage return written as a space.
    form->WriteLog(":Done\r");
    QCOMPARE(form->Canvas(), before);
    QCOMPARE(form->Cursor(), cursor);
    QVERIFY(test::ReadWindowsFile(path_).ends_with("2026/03/04 9:05:03 :Done \n"));
    // An empty write redraws the frame, proving that the pixel knocked out above would have been
    // restored by any drawing call.
    form->WriteLog("");
    QCOMPARE(form->Canvas().pixelColor(W / 2, 0), QColor(Qt::black));
  }

  // The number of trailing carriage returns is the number of scroll steps the red line is expected
  // to move up.
  void colourSwitchAndCarriageReturns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("no return") << QStringLiteral("赤い文字") << 0;
    QTest::newRow("one return") << QStringLiteral("赤い文字\r") << 1;
    QTest::newRow("two returns") << QStringLiteral("赤い文字\r\r") << 2;
  }
  void colourSwitchAndCarriageReturns() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    test::WriteBytes(path_, "");
    auto form = Shown();
    const int d = QFontMetrics(form->font()).height() + 1;
    // A \003 prefix switches the text colour; the command is also written to the file as its own
    // line.
    form->WriteLog("\003clRed");
    QCOMPARE(form->TextColor(), QColor(255, 0, 0));
    form->WriteLog(text.toStdString());

    const QImage& c = form->Canvas();
    QVERIFY(PixelsWhere(c, kInside, IsStrongRed).width() > 20);  // four full-width characters
    // Only red ink, all of it on the line that started at the bottom and moved up.
    QCOMPARE(PixelsWhere(c, kInside, IsNotRedInk), QRect());
    const QRect ink = PixelsWhere(c, kInside, IsInk);
    const int shift = lines * ScrollHeight(*form);
    // New text starts on the bottom line, rows H - d - 2 to H - 3, and each return lifts it by one
    // ScrollHeight: with d = 17 the rows are 161..177, or 145..161 after one return.
    QVERIFY2(ink.top() >= H - d - 2 - shift && ink.bottom() <= H - 3 - shift,
             qPrintable(QStringLiteral("ink rows %1..%2").arg(ink.top()).arg(ink.bottom())));
    // A carriage return puts the cursor back at the margin; without one, it has advanced by the
    // width of the text.
    QCOMPARE(form->Cursor(), lines ? 2 : 2 + QFontMetrics(form->font()).horizontalAdvance(text));

    std::string expected = "2026/03/04 9:05:03 " + text.toStdString() + "\n";
    // In the file, each carriage return becomes a space before the newline.
    std::replace(expected.begin(), expected.end(), '\r', ' ');
    QVERIFY(test::ReadWindowsFile(path_).ends_with("2026/03/04 9:05:03 \003clRed\n" + expected));
  }

  void backspaceStopsAtTheLeftMargin() {
    auto form = Shown();
    const int blank = QFontMetrics(form->font()).horizontalAdvance(QLatin1Char(' '));
    form->WriteLog("\b");
    QCOMPARE(form->Cursor(), 2);
    form->WriteLog("ab");
    // The expected position after "ab" is two space widths, so the test relies on these letters
    // advancing as far as a space in this font.
    QCOMPARE(form->Cursor(), 2 + 2 * blank);
    form->WriteLog("\b");
    QCOMPARE(form->Cursor(), 2 + blank);
    form->WriteLog("\b\b\b");
    // More backspaces than characters stop at the margin, and the erased characters leave no ink
    // behind.
    QCOMPARE(form->Cursor(), 2);
    QCOMPARE(PixelsWhere(form->Canvas(), kInside, IsInk), QRect());
  }

  void autoHideFadesOutAtTheFourthTick() {
    auto form = Shown();
    // The counter drops by one per tick and the window stays visible while it reaches 0; the
    // fourth tick fades the window out and sets -1, where later ticks leave it.
    form->SetAutoHide(3);
    for (int tick = 1; tick <= 3; ++tick) {
      form->Timer1Timer();
      QVERIFY(form->isVisible());
    }
    QCOMPARE(form->AutoHideCounter(), 0);
    form->Timer1Timer();
    QVERIFY(!form->isVisible());
    QCOMPARE(form->AutoHideCounter(), -1);
    form->Timer1Timer();
    QCOMPARE(form->AutoHideCounter(), -1);
  }

  void clickHidesAtOnceAndTheCountRunsDown() {
    auto form = Shown();
    form->SetAutoHide(3);
    // A click hides the window at once but leaves the counter at 3; the ticks still run it down to
    // -1 without showing the window again.
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!form->isVisible());
    QCOMPARE(form->AutoHideCounter(), 3);
    for (int tick = 1; tick <= 4; ++tick) form->Timer1Timer();
    QVERIFY(!form->isVisible());
    QCOMPARE(form->AutoHideCounter(), -1);
  }

  // Names match in any case. Both $ hex and decimal values are read in BBGGRR order, so "$80ff40"
  // gives red 0x40, green 0xFF and blue 0x80, and decimal 16711680 (0xFF0000) is blue. Anything
  // that does not parse gives black.
  void parsesColourNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("clRed") << "clRed" << QColor(255, 0, 0);
    QTest::newRow("clBlack") << "clBlack" << QColor(0, 0, 0);
    QTest::newRow("clBlue") << "clBlue" << QColor(0, 0, 255);
    QTest::newRow("clGreen") << "clGreen" << QColor(0, 128, 0);
    QTest::newRow("clNavy") << "clNavy" << QColor(0, 0, 128);
    QTest::newRow("clMaroon") << "clMaroon" << QColor(128, 0, 0);
    QTest::newRow("clTeal") << "clTeal" << QColor(0, 128, 128);
    QTest::newRow("clOlive") << "clOlive" << QColor(128, 128, 0);
    QTest::newRow("clSilver") << "clSilver" << QColor(192, 192, 192);
    QTest::newRow("clYellow") << "clYellow" << QColor(255, 255, 0);
    QTest::newRow("clAqua") << "clAqua" << QColor(0, 255, 255);
    QTest::newRow("any case") << "CLRED" << QColor(255, 0, 0);
    QTest::newRow("$BBGGRR red") << "$0000FF" << QColor(255, 0, 0);
    QTest::newRow("$BBGGRR blue") << "$FF0000" << QColor(0, 0, 255);
    QTest::newRow("$ mixed") << "$80ff40" << QColor(0x40, 0xFF, 0x80);
    QTest::newRow("decimal red") << "255" << QColor(255, 0, 0);
    QTest::newRow("decimal blue") << "16711680" << QColor(0, 0, 255);
    QTest::newRow("unknown name") << "clPink" << QColor(0, 0, 0);
    QTest::newRow("empty") << "" << QColor(0, 0, 0);
    QTest::newRow("bare $") << "$" << QColor(0, 0, 0);
    QTest::newRow("trailing junk") << "255x" << QColor(0, 0, 0);
    // A value wider than 24 bits is not taken as a colour and yields black.
    QTest::newRow("system colour") << "$FF000005" << QColor(0, 0, 0);
    QTest::newRow("negative") << "-1" << QColor(0, 0, 0);
  }
  void parsesColourNames() {
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(ParseLogColor(text.toStdString()), colour);
  }
};

}  // namespace kw

QTEST_MAIN(kw::TestLogWindow)
#include "test_logwindow.moc"
