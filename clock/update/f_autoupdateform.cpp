/*
 * Builds the fixed-size, always-on-top progress dialog and implements UpdateProgress on it. The
 * update routine drives it through Show, SetAction, SetProgress, Beep, Pause and Hide. The
 * download blocks the event loop, so each of these calls ends by processing pending events. That
 * makes label, bar and visibility changes appear while the caller still holds the thread.
 */
#include "clock/update/f_autoupdateform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "clock/widgets/u_appicon.h"
#include "platform/qt_text.h"

namespace kw {
namespace {


}  // namespace

TAutoUpdateForm::TAutoUpdateForm(QWidget* parent, std::function<void()> beep)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), beep_(std::move(beep)) {
  setWindowTitle(QStringLiteral("Auto Update"));
  setFixedSize(336, 168);
  // setAutoFillBackground makes the palette's Window colour actually fill the dialog, so it shows
  // white.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto* picture = new QLabel(this);
  picture->setPixmap(QPixmap::fromImage(KronwelIcon(32)));
  const QString titleText = QStringLiteral("Kronwel自動アップデート");
  auto* title = new QLabel(titleText, this);
  QFont titleFont(QStringLiteral("MS UI Gothic"));
  titleFont.setPixelSize(24);
  titleFont.setBold(true);
  // A wider stand-in font must not cut the title off.
  constexpr int kTitleRoom = 336 - 24 - 32 - 8;
  while (titleFont.pixelSize() > 12 && QFontMetrics(titleFont).horizontalAdvance(titleText) > kTitleRoom)
    titleFont.setPixelSize(titleFont.pixelSize() - 1);
  title->setFont(titleFont);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(picture);
  top->addWidget(title, 1);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  CurrentAction = new QLabel(this);
  QFont bold = CurrentAction->font();
  bold.setBold(true);
  CurrentAction->setFont(bold);
  CurrentAction->setAlignment(Qt::AlignCenter);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setTextVisible(false);
  CurrentStatus = new QLabel(this);
  CurrentStatus->setAlignment(Qt::AlignCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->addLayout(top);
  layout->addWidget(line);
  layout->addWidget(CurrentAction);
  layout->addWidget(ProgressBar1);
  layout->addWidget(CurrentStatus);
}

void TAutoUpdateForm::Repaint() {
  // The download blocks the event loop: let the window paint what changed.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TAutoUpdateForm::Show() {
  // The dialog is centred on the primary screen's available area. Without a screen, the window
  // keeps its current position.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  Repaint();
}

void TAutoUpdateForm::Hide() {
  hide();
  Repaint();
}

void TAutoUpdateForm::SetAction(std::string_view action, std::string_view status) {
  CurrentAction->setText(Q(action));
  CurrentStatus->setText(Q(status));
  Repaint();
}

void TAutoUpdateForm::SetProgress(int64_t position, int64_t maximum, std::string_view status) {
  // The bar counts in ints: large downloads are shown in kilobytes.
  const int shift = maximum > INT32_MAX ? 10 : 0;
  ProgressBar1->setRange(0, static_cast<int>(maximum >> shift));
  ProgressBar1->setValue(static_cast<int>(position >> shift));
  CurrentStatus->setText(Q(status));
  Repaint();
}

void TAutoUpdateForm::Beep() {
  // An empty beep function falls back to the application's bell.
  if (beep_)
    beep_();
  else
    QApplication::beep();
}

void TAutoUpdateForm::Pause(int ms) {
  QElapsedTimer timer;
  timer.start();
  // The wait polls every 20 ms and repaints each time, so the window stays drawn during the pause.
  // It can end roughly one sleep later than ms.
  while (timer.elapsed() < ms) {
    Repaint();
    QThread::msleep(20);
  }
}

}  // namespace kw
