/*
 * Builds the mini timer window around a TMiniTimer model. The keypad buttons, the keys and a 100
 * ms QTimer each send one command to the model, and every command ends in Changed. Changed sets
 * which buttons are enabled, redraws the 129 x 41 display bitmap, and starts or stops the tick to
 * match whether the model is active. The model acts back on the window only through the Env
 * callbacks that TimerEnv builds: sounds from the program folder, the beep, and showing the
 * window. Settings are loaded in the constructor and saved in the destructor, and a single-shot
 * timer snaps the window to the work area once a move has settled.
 */
#include "clock/tools/f_timerform.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "clock/face/abitmap_etcs.h"
#include "clock/sound/u_soundeffect.h"
#include "clock/widgets/u_windowplace.h"
#include "common/ini_file.h"
#include "common/program_folder.h"

namespace kw {
namespace {

// The display bitmap is painted at y kDisplayTop, just under the two mode buttons (y 0 to 24) and
// above the keypad, which starts at y 68; its width is the window's full width of 129.
constexpr int kDisplayWidth = 129, kDisplayHeight = 41, kDisplayTop = 24;
// kFlashRed fills the display background whenever Timer.FlashOn() is true, and kGrey fills it
// otherwise.
constexpr TColor kGrey = Rgb(64, 64, 64), kFlashRed = Rgb(255, 0, 0);

// The mode buttons' lamp: lit for the time system in use.
QIcon Lamp(bool on) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(on ? QColor(255, 176, 32) : QColor(96, 96, 96));
  p.drawEllipse(1, 1, 10, 10);
  // The lit lamp gets a small lighter spot inside its amber disc; the unlit lamp is a plain grey
  // disc.
  if (on) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200));
    p.drawEllipse(3, 3, 4, 4);
  }
  return QIcon(pixmap);
}

}  // namespace

TTimerForm::TTimerForm(std::string programFolder, const Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Timer(clock, TimerEnv()),
      Beep([] { PlayBeep(); }),
      programFolder_(std::move(programFolder)),
      display_(kDisplayWidth, kDisplayHeight) {
  setWindowTitle(QStringLiteral("ミニタイマー"));
  setFixedSize(129, 218);
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(12);
  setFont(arial);

  bReal = Button(QStringLiteral("&Real"), QStringLiteral("R 現実時間系に切り換えます"), 0, 0, 65, 25);
  bReal->setObjectName(QStringLiteral("bReal"));
  bVelmora = Button(QStringLiteral("&Velmora"), QStringLiteral("D Velmora時間系に切り換えます"), 64, 0, 65, 25);
  bVelmora->setObjectName(QStringLiteral("bVelmora"));
  // Lays digits 1 to 9 in a 3 x 3 grid with column (d-1)%3 and row (d-1)/3; for example 5 lands at
  // x 44, y 100. Digit 0 goes on the bottom row, left of RESET and START.
  for (int d = 1; d <= 9; ++d)
    bN[d] = Button(QString::number(d), QString::number(d), (d - 1) % 3 * 44, 68 + (d - 1) / 3 * 32, 41, 29);
  bN[0] = Button(QStringLiteral("0"), QStringLiteral("0"), 0, 164, 41, 29);
  for (int d = 0; d <= 9; ++d) {
    bN[d]->setObjectName(QStringLiteral("bN%1").arg(d));
    // d is captured by value, so each lambda keeps its own digit rather than the loop's final
    // value.
    connect(bN[d], &QPushButton::clicked, this, [this, d] { NumButtonClick(d); });
  }
  bStop = Button(QStringLiteral("RESET"), QStringLiteral("ESC タイマーを停止、数字をリセットします"), 44, 164, 41, 29);
  bStop->setObjectName(QStringLiteral("bStop"));
  bStart = Button(QStringLiteral("START"), QStringLiteral("Space タイマーをスタート、前回の時間を呼出します"), 88, 164, 41, 29);
  bStart->setObjectName(QStringLiteral("bStart"));
  for (auto [button, colour] : {std::pair{bStop, QColor(Qt::red)}, std::pair{bStart, QColor(Qt::blue)}}) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    QFont bold = button->font();
    bold.setPixelSize(10);
    bold.setBold(true);
    button->setFont(bold);
  }
  bHideForm = Button(QStringLiteral("隠す(&H)"), QStringLiteral("H 非表示にします（時間になると再表示します）"), 0, 196, 129, 21);
  bHideForm->setObjectName(QStringLiteral("bHideForm"));
  connect(bReal, &QPushButton::clicked, this, &TTimerForm::aRealExecute);
  connect(bVelmora, &QPushButton::clicked, this, &TTimerForm::aVelmoraExecute);
  connect(bStop, &QPushButton::clicked, this, &TTimerForm::bStopClick);
  connect(bStart, &QPushButton::clicked, this, &TTimerForm::bStartClick);
  connect(bHideForm, &QPushButton::clicked, this, &TTimerForm::bHideFormClick);

  // Every move restarts this single-shot timer, so it fires only after 150 ms without a move. A
  // snap moves the window only if the snapped position differs from the current one, so the move
  // it makes cannot restart snapping forever.
  snap_ = new QTimer(this);
  snap_->setSingleShot(true);
  snap_->setInterval(150);
  connect(snap_, &QTimer::timeout, this, [this] {
    const QPoint snapped = SnapToWorkArea(frameGeometry(), WorkAreaOf(*this));
    if (snapped != pos()) move(snapped);
  });
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TTimerForm::Timer1Timer);

  // Load runs before Changed, so the first draw shows the stored keypad digits and mode, and the
  // lamps and button states match them.
  Timer.Load(IniFile(SettingsFile(programFolder_)));
  Changed();
}

TTimerForm::~TTimerForm() { SaveSettings(); }

void TTimerForm::SaveSettings() {
  // A count-down that still runs is not kept; the keypad and the mode are. A file that
  // cannot be written keeps its old keys.
  IniFile ini(SettingsFile(programFolder_));
  Timer.Save(ini);
  ini.Flush();
}

TMiniTimer::Env TTimerForm::TimerEnv() {
  // Read when called: the folder is set after the timer is made.
  const auto path = [this](std::string_view name) { return programFolder_ + "/" + std::string(name); };
  // Each callback builds its path when it is called, through the path lambda, which captures this.
  return {.playSound = [path](std::string_view name) { PlaySoundFile(path(name)); },
          .stopSound = [] { StopSound(); },
          .soundExists =
              [path](std::string_view name) {
                std::error_code ec;
                // The error_code overload turns a path that cannot be checked into "missing"
                // instead of an exception, so Tick falls back to the beep.
                return std::filesystem::is_regular_file(path(name), ec);
              },
          .beep =
              [this] {
                // Beep is read at each ring, so a replacement assigned after construction is used;
                // an empty Beep gives silence.
                if (Beep) Beep();
              },
          .showWindow =
              [this] {
                // Lets a ringing timer bring a hidden window back; raise also lifts an already
                // visible window above the others.
                if (!isVisible()) show();
                raise();
              }};
}

QPushButton* TTimerForm::Button(const QString& caption, const QString& hint, int x, int y, int w, int h) {
  auto* button = new QPushButton(caption, this);
  button->setGeometry(x, y, w, h);
  button->setFocusPolicy(Qt::NoFocus);  // the window takes every key itself
  button->setToolTip(hint);
  button->setStatusTip(hint);
  return button;
}

void TTimerForm::Changed() {
  UpdateButtons();
  DrawDisplay();
  // Only a change in the model's activity starts or stops Timer1 and fires ActiveChanged. For
  // example, Start moves the model from Idle to Running, which starts the tick and notifies once;
  // the ticks that follow change nothing here until ringing ends.
  if (Timer.IsActive() == Timer1->isActive()) return;
  if (Timer.IsActive())
    Timer1->start();
  else
    Timer1->stop();
  if (ActiveChanged) ActiveChanged();
}

void TTimerForm::NumButtonClick(int digit) {
  Timer.Digit(digit);
  Changed();
}

void TTimerForm::bStartClick() {
  Timer.Start();
  Changed();
}

void TTimerForm::bStopClick() {
  Timer.Reset();
  Changed();
}

void TTimerForm::aRealExecute() {
  Timer.SetTimeSystem(TMiniTimer::RealTime);
  Changed();
}

void TTimerForm::aVelmoraExecute() {
  Timer.SetTimeSystem(TMiniTimer::GameTime);
  Changed();
}

void TTimerForm::bHideFormClick() {
  // Hide runs first, so a ringing timer goes idle, without cutting its sound, before the window
  // disappears.
  Timer.Hide();
  Changed();
  hide();
}

void TTimerForm::Timer1Timer() {
  Timer.Tick();
  Changed();
}

void TTimerForm::UpdateButtons() {
  const TMiniTimer::State state = Timer.state();
  // The mode can change only while idle. The digits and START stay enabled while ringing because
  // Digit and Start silence the ringing.
  bReal->setEnabled(state == TMiniTimer::Idle);
  bVelmora->setEnabled(state == TMiniTimer::Idle);
  for (QPushButton* digit : bN) digit->setEnabled(state != TMiniTimer::Running);
  bStart->setEnabled(state != TMiniTimer::Running);
  const bool game = Timer.TimeSystem == TMiniTimer::GameTime;
  // lampShowsGame_ starts at -1, so the first call always draws both icons; after that, pixmaps
  // are made only when the mode flips, not on every 100 ms tick.
  if (lampShowsGame_ != static_cast<int>(game)) {
    lampShowsGame_ = game;
    bReal->setIcon(Lamp(!game));
    bVelmora->setIcon(Lamp(game));
  }
}

void TTimerForm::DrawDisplay() {
  const bool game = Timer.TimeSystem == TMiniTimer::GameTime;
  const TColor ink = game ? Rgb(255, 255, 96) : Rgb(255, 255, 255);
  const TMiniTimer::Display shown = Timer.Show();
  display_.Image().fill(ToQColor(Timer.FlashOn() ? kFlashRed : kGrey));
  // The spinner is drawn only while the timer runs; Show sets spinner for no other state.
  if (shown.spinner) {
    QPainter p(&display_.Image());
    for (const SpinnerSpoke& s : SpinnerSpokes(shown.angle, Timer.TimeSystem, kDisplayWidth)) {
      p.setPen(QPen(QColor(s.red, s.green, s.blue), 2));
      p.drawLine(s.x1, s.y1, s.x2, s.y2);
    }
  }
  const QString digits = QString::fromStdString(shown.digits);
  const TFont big{.Name = QStringLiteral("Arial"), .Height = -32, .Bold = false, .Color = ink};
  // Splits the five digits into the first three at x 2 and the last two at x 74; for example
  // "01230" is shown as "012" and "30".
  PlainTextOut(display_.Image(), 2, 4, big, digits.left(3));
  PlainTextOut(display_.Image(), 74, 4, big, digits.mid(3));
  // The unit labels, the first one stacked in two lines.
  const QString first = game ? QStringLiteral("時間") : QStringLiteral("　分");
  const QString second = game ? QStringLiteral("分") : QStringLiteral("秒");
  const TFont small{.Name = QStringLiteral("MS UI Gothic"), .Height = -13, .Bold = false, .Color = ink};
  // The first label's two characters are drawn one above the other, at y 9 and y 22, beside the
  // high digits.
  AntiAliasTextOut(display_, 58, 9, small, first.left(1));
  AntiAliasTextOut(display_, 58, 22, small, first.mid(1, 1));
  AntiAliasTextOut(display_, 112, 22, small, second);
  // Repaints only the display rectangle, not the buttons.
  update(0, kDisplayTop, kDisplayWidth, kDisplayHeight);
}

void TTimerForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  p.drawImage(0, kDisplayTop, display_.Image());
}

void TTimerForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centres the window only on its first show; later shows keep wherever it was left or snapped.
  if (centred_) return;
  centred_ = true;
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TTimerForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Moves made while the window is hidden do not start snapping.
  if (isVisible()) snap_->start();
}

void TTimerForm::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
    bStartClick();
  else if (key == Qt::Key_Escape)
    bStopClick();
  else if (key >= Qt::Key_0 && key <= Qt::Key_9)
    NumButtonClick(key - Qt::Key_0);  // main keys and the numeric keypad
  else if (key == Qt::Key_D)
    aVelmoraExecute();
  else if (key == Qt::Key_H)
    bHideFormClick();
  else if (key == Qt::Key_R)
    aRealExecute();
  else if (Timer.state() == TMiniTimer::Ringing)
    bStopClick();  // any other key silences the ringing
  else
    return QWidget::keyPressEvent(event);
  event->accept();
}

}  // namespace kw
