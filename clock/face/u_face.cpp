/*
 * Draws the clock face into BackBuffer: one cell per game server, or just the chosen one, then an
 * optional real-clock cell and an optional chaos-countdown cell, side by side or stacked when
 * Rotate is set. RefreshFace decides on each tick which cells to redraw: a per-server minute cache
 * covers the server cells and a CellKey of everything shown covers the other two. It records the
 * changed pixels in DrawnRect and keeps a quiet stretch in which later ticks return at once.
 * DrawFaceCell draws a background, icons and outlined texts in one of three layouts chosen by
 * FMode. PrepareComingMinutes replays DrawFaceCell with preparing_ set, so the texts of coming
 * minutes are shaped and kept in advance while BackBuffer stays as it is.
 */
#include "clock/face/u_face.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <utility>

#include "clock/engine/u_orvtime.h"
#include "clock/face/henkanj.h"
#include "clock/face/u_facefonts.h"
#include "clock/face/u_resources.h"
#include "clock/settings/u_appinfos.h"
#include "common/cp932.h"
#include "common/tick_path.h"
#include "platform/qt_text.h"

namespace kw {

namespace {

// Indexed by weekday 0-6; DrawFaceCell clamps the weekday before it indexes these tables.
const char* const kOrvWeekdayShort[7] = {"天", "冥", "地", "水", "火", "風", "沌"};
const char* const kRealWeekdayShort[7] = {"日", "月", "火", "水", "木", "金", "土"};
// These three tables have four entries and are indexed only by a phase that has passed through
// Phase, so the index is always 0-3.
const char* const kChaosPhaseNames[4] = {"待機中", "ゲート解放中", "奔流解放中", "カオス交戦中"};
const char* const kChaosNextLabels[4] = {"カオス解放まで", "奔流解放まで", "神獣出現まで", "時間切れまで"};
const char* const kChaosPhaseShort[4] = {"待", "開", "奔", "戦"};

// TColor keeps red in the low byte, so these constants are built with Rgb rather than written as
// hex words.
constexpr TColor kBlack = Rgb(0, 0, 0);
constexpr TColor kWhite = Rgb(255, 255, 255);

const char* const kLucida = "Lucida Console";
const char* const kPGothic = "ＭＳ Ｐゴシック";
const char* const kUiGothic = "MS UI Gothic";
const char* const kTahoma = "Tahoma";

QString Num(int64_t n) { return QString::number(n); }
// Narrows to int32 before padding, so only values that fit in int32 keep their digits.
QString Two(int64_t n) { return QString::fromStdString(TOrvTime::ZeroPad(static_cast<int32_t>(n), 2)); }

// Any phase outside 0-3, including a negative error value, is shown as phase 0.
int Phase(int32_t p) { return p >= 0 && p <= 3 ? p : 0; }

// When what the cells show can change. The real clock changes on whole seconds of the
// milliseconds, the chaos phase one millisecond after a slot's last minute, the countdown where
// UnixSeconds rounds, half a second on: on the real time's half-second grid, within the grid
// point's own millisecond or the next. A check on the grid point's millisecond is therefore
// good for that millisecond alone; one at any other sees the state until the next. A
// server cell changes with its game minute, and a game second lasts 60 ms: a server r game
// seconds short of its next minute keeps it for more than (r - 1) * 60 ms, less a few ms for
// the rounding of day counts.
constexpr int64_t kGridMs = 500, kMinuteMarginMs = 3, kGameSecondMs = 60;

// The end (exclusive) of the stretch from nowMs in which the half-second grid changes nothing;
// nowMs itself on a grid point's millisecond, where a change may or may not have happened.
KW_TICK_PATH int64_t GridQuietUntil(int64_t nowMs) {
  // For example, nowMs 1234 gives into 234 and returns 1500; nowMs 1500 gives into 0 and returns
  // 1500 itself, so no tick is skipped there.
  const int64_t into = nowMs % kGridMs;
  return into == 0 ? nowMs : nowMs - into + kGridMs;
}

KW_TICK_PATH int64_t MinuteQuietUntil(int64_t nowMs, int32_t gameSecondsOfWeek) {
  // With s = gameSecondsOfWeek % 60, (59 - s) game seconds remain after the current one. For
  // example, s 40 gives 19 * 60 - 3 = 1137 ms past nowMs. At s 59 the result is nowMs - 3, which
  // is before now.
  return nowMs + (59 - gameSecondsOfWeek % 60) * kGameSecondMs - kMinuteMarginMs;
}

}  // namespace

QString PadNumber(QChar ch, int32_t n, int width) {
  // A width of zero or less gives an empty string rather than calling right().
  if (width <= 0) return {};
  // Prepends width fill characters and keeps the rightmost width: ('0', 7, 2) gives "007" and then
  // "07". Digits beyond the width are lost, so (…, 123, 2) gives "23".
  const QString s = QString(width, ch) + QString::number(n);
  return s.right(width);
}

QString ChaosCountdownText(int64_t S) {
  // Negative counts are treated as zero. The text names the largest nonzero unit and the one below
  // it, and falls back to a fixed face once every unit is zero.
  const TGameWeekTime t = TGameWeekTime::FromSeconds(std::max<int64_t>(S, 0));
  const int64_t d = t.Weekday, h = t.Hour, m = t.Minute, s = t.Second;
  if (d >= 1) return Num(d) + Q("日と") + Num(h) + Q("時間");
  if (h >= 1) return Num(h) + Q("時間") + Two(m) + Q("分");
  if (m >= 1) return Two(m) + Q("分") + Two(s) + Q("秒");
  if (s >= 1) return Two(s) + Q("秒");
  return Q("(ﾟ∀ﾟ)");
}

QString ChaosCountdownTextMini(int64_t S) {
  // Names only the largest nonzero unit, in the singular for exactly one day or hour. At zero it
  // shows "00 Sec.".
  const TGameWeekTime t = TGameWeekTime::FromSeconds(std::max<int64_t>(S, 0));
  const int64_t d = t.Weekday, h = t.Hour, m = t.Minute, s = t.Second;
  if (d >= 1) return Num(d) + (d == 1 ? Q(" Day") : Q(" Day(s)"));
  if (h >= 1) return Num(h) + (h == 1 ? Q(" Hour") : Q(" Hours"));
  if (m >= 1) return Two(m) + Q(" Min.");
  return Two(s) + Q(" Sec.");
}

KW_TICK_PATH TColor ChaosCountdownColor(int32_t p, int64_t S) {
  // Phases 1 and 2 are orange and phase 3 is red. In phase 0 the colour darkens to black except in
  // the last hour.
  if (p == 1 || p == 2) return Rgb(255, 128, 0);
  if (p == 3) return Rgb(240, 0, 0);
  // Red rises linearly as the countdown runs out: S 1800 gives (1800 * 120) / 3600 = 60, and S 0
  // gives 120. S 3600 or more is black.
  if (S >= 0 && S < 3600) return Rgb(static_cast<int>((3600 - S) * 120 / 3600), 0, 0);
  return kBlack;
}

// Hours 5-8 map to background 1, hours 9-18 to background 2, and hours 0-4 and 19-23 to background
// 0.
int BackgroundIndex(int hour) {
  if (hour >= 5 && hour <= 8) return 1;
  if (hour >= 9 && hour <= 18) return 2;
  return 0;
}

void HalveBitmap(const TABitmap& source, TABitmap& dest) {
  // Averages each 2 x 2 block into one pixel. An odd last row or column of source is dropped.
  const int w = source.Width() / 2, h = source.Height() / 2;
  dest.SetSize(w, h);
  // Blue and red side by side in one word, green in another, each with room for four sums.
  const auto blueRed = [](uint32_t p) { return p & 0x00FF00FFu; };
  const auto green = [](uint32_t p) { return p >> 8 & 0xFFu; };
  for (int j = 0; j < h; ++j) {
    const uint32_t* r0 = source.ScanLine(2 * j);
    const uint32_t* r1 = source.ScanLine(2 * j + 1);
    uint32_t* d = dest.ScanLine(j);
    for (int i = 0; i < w; ++i) {
      const uint32_t a = r0[2 * i], b = r0[2 * i + 1], c = r1[2 * i], e = r1[2 * i + 1];
      // Each channel's sum is at most 1020 and fits in the 16 bits between blue and red, so
      // neither carries into the other. The shift moves red's two lowest bits below bit 16, and
      // the mask clears them.
      const uint32_t br = (blueRed(a) + blueRed(b) + blueRed(c) + blueRed(e)) >> 2 & 0x00FF00FFu;
      const uint32_t g = (green(a) + green(b) + green(c) + green(e)) >> 2;
      // Keeps the fourth byte of the top-left pixel of the block.
      d[i] = (a & 0xFF000000u) | br | g << 8;
    }
  }
}

// ---- TFace --------------------------------------------------------------------------------

TFace::TFace(const TOrvTime& orv, const TAppInfos& settings) : orv_(orv), settings_(settings) {
  Icons.Bell.Assign(ResourceBitmap("bAlarmBell"));
  Icons.ChaosAlarm.Assign(ResourceBitmap("bChaosAlarmIcon"));
  Icons.Timer.Assign(ResourceBitmap("bTimerIcon"));
  Icons.BellMD.Assign(ResourceBitmap("bAlarmBellMD"));
  Icons.ChaosAlarmMD.Assign(ResourceBitmap("bChaosAlarmIconMD"));
  Icons.TimerMD.Assign(ResourceBitmap("bTimerIconMD"));
  Skin.MiniBackground.Assign(ResourceBitmap("bMiniDigiBG"));
  // Run last, so the minute cache is sized for the server count and every cell is drawn at the
  // first refresh.
  ResetFaceCache();
}

void TFace::ResetFaceCache() {
  // Entry i + 1 holds the game minute last drawn for server i, and the single-server layout uses
  // entry 1. A value of -1 forces a redraw.
  FaceMinuteCache.assign(static_cast<size_t>(std::max(orv_.ServerCount, 0)) + 1, -1);
  realKey_.reset();
  chaosKey_.reset();
  preparedUntilMs_.reset();
  Recheck();
}

int32_t TFace::MaintenanceState() const {
  // A set hook replaces the engine's answer. The same holds for the next three queries.
  return Hooks.MaintenanceState ? Hooks.MaintenanceState() : orv_.MaintenanceState();
}
bool TFace::IsServerDown(int32_t i) const { return Hooks.IsServerDown ? Hooks.IsServerDown(i) : orv_.IsServerDown(i); }
int32_t TFace::SelectedGameServer() const {
  if (Hooks.SelectedGameServer) return Hooks.SelectedGameServer();
  // A configured server outside 0..ServerCount-1 falls back to server 0.
  return settings_.FServer >= 0 && settings_.FServer < orv_.ServerCount ? settings_.FServer : 0;
}
KW_TICK_PATH bool TFace::TimerActive() const { return Hooks.TimerActive && Hooks.TimerActive(); }

KW_TICK_PATH int TFace::CellWidth() const {
  // The cell's size is that of the current mode's background bitmap; any other mode gives 0 x 0.
  switch (settings_.FMode) {
    case 0: return Skin.Backgrounds[0].Width();
    case 1: return Skin.MiniBackground.Width();
    case 2: return Skin.Analog.Width();
    default: return 0;
  }
}

KW_TICK_PATH int TFace::CellHeight() const {
  switch (settings_.FMode) {
    case 0: return Skin.Backgrounds[0].Height();
    case 1: return Skin.MiniBackground.Height();
    case 2: return Skin.Analog.Height();
    default: return 0;
  }
}

// Goes negative when the text is wider than width, so wide text starts to the left of the cell.
int TFace::CentreIn(const QString& text, int width) const { return (width - TextWidth(font_, text)) / 2; }

void TFace::SetFont(const char* name, int height, bool bold, TColor color, bool noAntialias) {
  font_.Name = QString::fromUtf8(name);
  font_.Height = height;
  font_.Bold = bold;
  font_.Color = color;
  font_.NoAntialias = noAntialias;
}

void TFace::Text(int x, int y, const QString& text, TColor outline) {
  // While preparing, the text is only shaped and its outline pixels are made, and nothing is
  // drawn.
  if (preparing_) return PrepareEffectText(kEffectOutline, text, font_, outline);
  EffectTextOut(kEffectOutline, x, y, text, font_, outline, BackBuffer.Image());
}

KW_TICK_PATH bool TFace::RefreshFace() { return RefreshFace(orv_.CurrentTime()); }

KW_TICK_PATH bool TFace::RefreshFace(TDateTime now) {
  // An idle clock's ticks mostly fall where no cell can change: they touch nothing else.
  const int64_t nowMs = ToMs(now);
  // Inside the quiet stretch of the last refresh no cell can change, so nothing is redrawn and
  // DrawnRect stays empty.
  if (quiet_.Covers(nowMs)) {
    DrawnRect = QRect();
    return false;
  }
  int64_t quietUntil = GridQuietUntil(nowMs);
  const int cw = CellWidth(), ch = CellHeight();
  const int32_t servers = std::max(orv_.ServerCount, 0);
  // Grows the cache when the server count has risen since it was last sized. New entries are -1,
  // so those servers are drawn.
  if (FaceMinuteCache.size() < static_cast<size_t>(servers) + 1) FaceMinuteCache.resize(static_cast<size_t>(servers) + 1, -1);
  const int32_t fs = settings_.FServer;
  // The face shows one server when FServer names a valid server or is kClientServer, the client's
  // own server.
  const bool single = (fs >= 0 && fs < servers) || fs == kClientServer;
  // For example, three servers in all-server mode with both extra cells give 5 cells. A horizontal
  // face is then 5 * cw wide.
  const int n = (single ? 1 : servers) + (settings_.RealClockEnabled ? 1 : 0) + (settings_.ChaosClockEnabled ? 1 : 0);
  const bool vertical = settings_.Rotate != 0;
  // SetSize keeps what fits of the old picture, so cells that are not redrawn this tick keep their
  // pixels.
  if (vertical)
    BackBuffer.SetSize(cw, n * ch);
  else
    BackBuffer.SetSize(n * cw, ch);

  const int step = vertical ? ch : cw;
  auto x = [&](int d) { return vertical ? 0 : d; };
  auto y = [&](int d) { return vertical ? d : 0; };
  DrawnRect = QRect();
  bool drawn = false;
  int d = 0;
  // Draws a cell; DrawnRect takes in the pixels that changed, mostly a few digits.
  const auto draw = [&](int32_t cell, int left, int top) {
    // Snapshots the cell before drawing it, so that only pixels that really changed enter
    // DrawnRect.
    const QRect area(left, top, cw, ch);
    CopyArea(BackBuffer, area, before_);
    DrawFaceCell(cell, left, top, now);
    DrawnRect |= ChangedSince(before_, BackBuffer, area);
    drawn = true;
  };
  int32_t firstShown = 0, serversShown = servers;
  if (single) {
    // The client's server is looked up again on every tick, but its minute is kept in slot 1
    // whichever server that is.
    const int32_t server = fs == kClientServer ? SelectedGameServer() : fs;
    const int32_t seconds = orv_.GameSecondsOfWeek(server, now), m = seconds / 60;
    // The quiet stretch ends before the earliest coming minute change of any shown server.
    quietUntil = std::min(quietUntil, MinuteQuietUntil(nowMs, seconds));
    if (m != FaceMinuteCache[1]) {
      draw(server, 0, 0);
      FaceMinuteCache[1] = m;
    }
    firstShown = server;
    serversShown = 1;
    d = step;
  } else {
    for (int32_t i = 0; i < servers; ++i) {
      const int32_t seconds = orv_.GameSecondsOfWeek(i, now), m = seconds / 60;
      quietUntil = std::min(quietUntil, MinuteQuietUntil(nowMs, seconds));
      if (m != FaceMinuteCache[static_cast<size_t>(i) + 1]) {
        draw(i, x(d), y(d));
        FaceMinuteCache[static_cast<size_t>(i) + 1] = m;
      }
      d += step;
    }
  }
  // The real-clock and chaos cells: drawn when what they show changed since they were drawn.
  const auto keyed = [&](int32_t cell, const CellKey& key, std::optional<CellKey>& drawnKey) {
    // The key includes the cell's position, so a change of layout also redraws the cell.
    if (key != drawnKey) {
      draw(cell, x(d), y(d));
      drawnKey = key;
    }
    d += step;
  };
  if (settings_.RealClockEnabled) keyed(kRealClockCell, RealCellKey(x(d), y(d), now), realKey_);
  if (settings_.ChaosClockEnabled) keyed(kChaosCell, ChaosCellKey(x(d), y(d), now), chaosKey_);
  // Preparation runs only on ticks that drew something, so an idle face does not repeat it.
  if (drawn) PrepareComingMinutes(firstShown, serversShown, now);
  quiet_ = {nowMs, quietUntil};
  return drawn;
}

void TFace::PrepareComingMinutes(int32_t first, int32_t count, TDateTime now) {
  // 10 game minutes of 60 game seconds at 60 ms each give kSpanMs = 36000 ms.
  constexpr int kMinutes = 10;                      // the game minutes prepared
  constexpr int64_t kSpanMs = kMinutes * 60 * 60;  // a game second is 60 ms
  // Mode 2 returns at once and prepares nothing.
  if (settings_.FMode == 2) return;  // the dial's texts do not change with the time
  const int64_t nowMs = ToMs(now);
  // Skips while now still lies inside the span set by the last preparation.
  if (preparedUntilMs_ && nowMs < *preparedUntilMs_ && nowMs > *preparedUntilMs_ - kSpanMs) return;
  preparedUntilMs_ = nowMs + kSpanMs;
  // CellDraws is saved here and restored at the end, so preparation does not count as drawing.
  const int64_t draws = CellDraws;
  preparing_ = true;  // the texts only: BackBuffer stays as it is
  for (int32_t cell = first; cell < first + count; ++cell) {
    const int32_t second = orv_.GameSecondsOfWeek(cell, now) % 60;
    // For example, second 40 and m 1 give (60 - 40 + 1) * 60 = 1260 ms ahead: second 1 of the next
    // game minute.
    for (int m = 1; m <= kMinutes; ++m)  // one game second past each minute's start
      DrawFaceCell(cell, 0, 0, FromMs(nowMs + (m * 60 - second + 1) * 60));
  }
  // The real-clock and chaos cells change on whole seconds: each picture of the coming real
  // minute once.
  CellKey real = RealCellKey(0, 0, now), chaos = ChaosCellKey(0, 0, now);
  // A cell is prepared only when its key differs from the previous second's key, so each distinct
  // picture is prepared once.
  const auto prepare = [&](int32_t cell, const CellKey& key, CellKey& last, TDateTime t) {
    if (key != last) DrawFaceCell(cell, 0, 0, t);
    last = key;
  };
  // Covers the 60 whole seconds after now.
  for (int64_t s = nowMs / 1000 + 1; s <= nowMs / 1000 + 60; ++s) {
    const TDateTime t = FromMs(s * 1000);
    if (settings_.RealClockEnabled) prepare(kRealClockCell, RealCellKey(0, 0, t), real, t);
    if (settings_.ChaosClockEnabled) prepare(kChaosCell, ChaosCellKey(0, 0, t), chaos, t);
  }
  preparing_ = false;
  CellDraws = draws;
}

KW_TICK_PATH TFace::CellKey TFace::RealCellKey(int x, int y, TDateTime now) const {
  // The key holds everything the real cell shows, and its layout and icons. The trailing 0 fills
  // the field that the chaos key uses for its colour.
  const DateTimeParts p = DecodeDateTime(now);
  return {x, y, settings_.FMode, settings_.Skeleton, p.hour, p.minute, DayOfWeek(now), TimerActive(),
          settings_.ChaosAlarmEnabled, 0};
}

KW_TICK_PATH TFace::CellKey TFace::ChaosCellKey(int x, int y, TDateTime now) const {
  // The key keeps the raw phase, but the countdown is measured from the phase after Phase, as
  // DrawChaosCell measures it.
  const int32_t raw = orv_.ChaosPhase(now);
  const int32_t P = Phase(raw);
  const int64_t S = std::max<int64_t>(UnixSeconds(orv_.NextChaosBoundary(P, now)) - UnixSeconds(now), 0);
  // The parts of the countdown its text shows, the others -1 (see ChaosCountdownText and its
  // mini form).
  const bool mini = settings_.FMode == 1;
  const TGameWeekTime t = TGameWeekTime::FromSeconds(S);
  std::array<int64_t, 4> shown{-1, -1, -1, -1};
  // Mirrors the units that the countdown texts show. For example, 2 hours 5 minutes 30 seconds
  // gives {-1, 2, 5, -1} in full and {-1, 2, -1, -1} in mini. A key then changes only when the
  // text can.
  if (t.Weekday >= 1) shown = {t.Weekday, mini ? -1 : t.Hour, -1, -1};
  else if (t.Hour >= 1) shown = {-1, t.Hour, mini ? -1 : t.Minute, -1};
  else if (t.Minute >= 1) shown = {-1, -1, t.Minute, mini ? -1 : t.Second};
  else shown = {-1, -1, -1, t.Second};
  return {x, y, settings_.FMode, settings_.Skeleton, raw, shown[0], shown[1], shown[2], shown[3],
          static_cast<int64_t>(ChaosCountdownColor(P, S))};
}

// Icons sit on the cell's bottom edge, and their key-colour pixels are left out.
void TFace::DrawIcons(int32_t cell, int x, int y, int ch) {
  const bool mini = settings_.FMode == 1;
  auto put = [&](const TABitmap& icon, int left) {
    if (!icon.Empty()) icon.CopyRectKeyed(left, y + ch - icon.Height(), icon.Width(), icon.Height(), 0, 0, BackBuffer, kKeyColor);
  };
  if (cell == kRealClockCell) {
    const TABitmap& timer = mini ? Icons.TimerMD : Icons.Timer;
    // The chaos-alarm icon moves to the right of the timer icon only while the timer shows.
    int left = x;
    if (TimerActive()) {
      put(timer, x);
      left = x + timer.Width();
    }
    if (settings_.ChaosAlarmEnabled) put(mini ? Icons.ChaosAlarmMD : Icons.ChaosAlarm, left);
    return;
  }
  if (cell == kChaosCell) return;
  // The game client's server is read (from its settings file) only when an alarm follows it.
  std::optional<int32_t> selected;
  // An alarm whose Server equals ServerCount follows the client's server and marks the cell where
  // that server is shown.
  const auto followsThisCell = [&](const AList& alarm) {
    if (alarm.Server != orv_.ServerCount) return false;
    if (!selected) selected = SelectedGameServer();
    return *selected == cell;
  };
  for (const AList& alarm : settings_.AlarmList) {
    if (!alarm.ActiveSW) continue;
    // In kClientServer mode every active alarm marks the one cell shown.
    if (alarm.Server == cell || settings_.FServer == kClientServer || followsThisCell(alarm)) {
      put(mini ? Icons.BellMD : Icons.Bell, x);
      break;  // one bell says it; more would draw the same pixels
    }
  }
}

QString TFace::ServerInitial(int32_t cell) const {
  // The first UTF-8 character of the server name; an empty name gives an empty string.
  const std::vector<std::string> chars = SplitUtf8Chars(orv_.ServerName(cell));
  return chars.empty() ? QString() : QString::fromStdString(chars.front());
}

void TFace::DrawBackground(int32_t cell, int X, int Y, int hour) {
  switch (settings_.FMode) {
    case 0: {
      const TABitmap& bg = Skin.Backgrounds[static_cast<size_t>(BackgroundIndex(hour))];
      // In Skeleton mode the cell is filled with the key colour, so the window shows through it.
      if (settings_.Skeleton)
        FillRect(BackBuffer, X, Y, bg.Width(), bg.Height(), kKeyColor);
      else
        DrawOpaque(BackBuffer, X, Y, bg);
      break;
    }
    case 1:
      if (settings_.Skeleton)
        FillRect(BackBuffer, X, Y, Skin.MiniBackground.Width(), Skin.MiniBackground.Height(), kKeyColor);
      else
        DrawOpaque(BackBuffer, X, Y, Skin.MiniBackground);
      break;
    case 2:
      // In mode 2 the chaos cell always has a key-colour background, with no dial behind its text.
      if (cell == kChaosCell)
        FillRect(BackBuffer, X, Y, Skin.Analog.Width(), Skin.Analog.Height(), kKeyColor);
      else
        DrawOpaque(BackBuffer, X, Y, Skin.Analog);
      break;
    default:
      break;
  }
  DrawIcons(cell, X, Y, CellHeight());
}

void TFace::DrawFaceCell(int32_t cell, int X, int Y, TDateTime now) {
  ++CellDraws;
  int hour = 0, minute = 0, weekday = 0;
  if (cell == kRealClockCell) {
    const DateTimeParts p = DecodeDateTime(now);
    hour = p.hour;
    minute = p.minute;
    weekday = DayOfWeek(now) - 1;
  } else if (cell == kChaosCell) {
    const int32_t p = orv_.ChaosPhase(now);
    // Phases 1-3 give hour 0 and any other phase gives hour 9. In mode 0 these choose background 0
    // or 2 through BackgroundIndex.
    hour = p >= 1 && p <= 3 ? 0 : 9;
  } else {
    int32_t s = orv_.GameSecondsOfWeek(cell, now);
    // Out-of-range seconds are drawn as the start of the week.
    if (s < 0 || s >= kGameWeekSeconds) s = 0;
    const TGameWeekTime g = TGameWeekTime::FromSeconds(s);
    minute = g.Minute;
    hour = g.Hour;
    weekday = g.Weekday;
  }
  // The clamp keeps the weekday tables' index in range whatever DayOfWeek or the game time
  // returns.
  weekday = std::clamp(weekday, 0, 6);
  const int mode = settings_.FMode;
  // Preparation skips the background and icons, so BackBuffer is left unchanged.
  if (!preparing_) DrawBackground(cell, X, Y, hour);

  if (cell == kChaosCell) {
    DrawChaosCell(X, Y, now);
    return;
  }
  const bool real = cell == kRealClockCell;
  // The real clock is never troubled. A server cell is troubled when any maintenance is on or when
  // that server is down.
  const bool troubled = !real && (MaintenanceState() != 0 || IsServerDown(cell));
  const QString day = Q(real ? kRealWeekdayShort[weekday] : kOrvWeekdayShort[weekday]);
  if (mode == 0) {
    const TColor w = troubled ? Rgb(160, 0, 0) : kBlack;
    const QString name = real ? Q("Earth") : QString::fromStdString(orv_.ServerName(cell));
    SetFont(kLucida, 12, true, Rgb(0, 40, 80));
    Text(X + CentreIn(name, 80), Y + 2, name, kWhite);
    SetFont(kPGothic, 12, true, w);
    Text(X + 3, Y + 16, day, kWhite);
    SetFont("7barSPBd", 24, false, w);
    // The hour is padded with the seven-segment blank and the minute with zeros.
    Text(X + 17, Y + 16, PadNumber(kSevenSegmentBlank, hour, 2) + QLatin1Char(':') + PadNumber(QLatin1Char('0'), minute, 2), kWhite);
  } else if (mode == 1) {
    const TColor m = troubled ? Rgb(255, 128, 128) : kWhite;
    SetFont(kTahoma, 17, true, Rgb(192, 224, 255));
    // The real cell draws a space where a server cell draws its initial.
    Text(X + 6, Y + 1, real ? Q(" ") : ServerInitial(cell), kBlack);
    SetFont(kUiGothic, 13, true, m);
    Text(X + 19, Y + 3, day, kBlack);
    SetFont(kTahoma, 17, true, m);
    Text(X + 36, Y + 1, PadNumber(QLatin1Char('0'), hour, 2) + QLatin1Char(':') + PadNumber(QLatin1Char('0'), minute, 2), kBlack);
  } else if (mode == 2) {
    DrawAnalogCell(cell, X, Y, hour, minute, weekday, now);
  }
}

void TFace::DrawChaosCell(int X, int Y, TDateTime now) {
  const int32_t P = Phase(orv_.ChaosPhase(now));
  const TDateTime T = orv_.NextChaosBoundary(P, now);
  const int64_t S = std::max<int64_t>(UnixSeconds(T) - UnixSeconds(now), 0);
  const TGameWeekTime t = TGameWeekTime::FromSeconds(S);
  const int64_t d = t.Weekday, h = t.Hour, m = t.Minute;
  const TColor C = ChaosCountdownColor(P, S);
  switch (settings_.FMode) {
    case 0: {
      SetFont(kLucida, 12, true, Rgb(80, 40, 0));
      Text(X + CentreIn(Q("Chaos"), 80), Y + 2, Q("Chaos"), kWhite);
      SetFont(kPGothic, 11, false, kBlack);
      Text(X + CentreIn(Q(kChaosNextLabels[P]), 80), Y + 14, Q(kChaosNextLabels[P]), kWhite);
      SetFont(kPGothic, 12, true, C);
      const QString t = ChaosCountdownText(S);
      Text(X + CentreIn(t, 80), Y + 26, t, kWhite);
      break;
    }
    case 1: {
      // Name colours per phase, indexed by the clamped phase.
      static constexpr TColor kN[4] = {Rgb(200, 200, 200), Rgb(255, 255, 200), Rgb(255, 200, 255), Rgb(255, 200, 200)};
      SetFont(kUiGothic, 13, true, kN[P]);
      Text(X + 2, Y + 3, Q(kChaosPhaseShort[P]), kBlack);
      SetFont(kTahoma, 16, true, kN[P]);
      Text(X + 20, Y + 1, ChaosCountdownTextMini(S), kBlack);
      break;
    }
    case 2: {
      SetFont(kLucida, 12, true, Rgb(80, 40, 0));
      Text(X + CentreIn(Q("Chaos"), 80), Y + 2, Q("Chaos"), kWhite);
      SetFont(kPGothic, 11, false, kBlack);
      const QString lines[3] = {Q("ただいま"), Q(kChaosPhaseNames[P]), Q(kChaosNextLabels[P])};
      const int ys[3] = {18, 32, 50};
      for (int i = 0; i < 3; ++i) Text(X + CentreIn(lines[i], 80), Y + ys[i], lines[i], kWhite);
      // Smaller units get a bigger font: 12 for days, 13 for hours, 15 for minutes and 16 for
      // seconds.
      SetFont(kPGothic, d >= 1 ? 12 : h >= 1 ? 13 : m >= 1 ? 15 : 16, true, C);
      const QString t = ChaosCountdownText(S);
      Text(X + CentreIn(t, 80), Y + 64, t, kWhite);
      break;
    }
    default:
      break;
  }
}

void TFace::DrawAnalogCell(int32_t cell, int X, int Y, int hour, int minute, int weekday, TDateTime) {
  const bool real = cell == kRealClockCell;
  // With anti-aliasing on, the dial is drawn at twice the size and halved at the end.
  const int M = Skin.AntiAlias ? 2 : 1;

  // Corner texts: the server's initial in full width, the weekday.
  SetFont(kPGothic, 13, true, Rgb(0, 40, 80));
  QString initial;
  if (!real) {
    std::string first;
    Utf8ToCp932(ServerInitial(cell).toStdString(), first);
    // Widens the initial to full width by way of CP932.
    initial = QString::fromStdString(Cp932ToUtf8(ToFullWidth(first)));
  }
  Text(X + 2, Y + 2, initial, kWhite);
  // Keeps the corner font and changes only its colour for the weekday.
  font_.Color = Rgb(0, 80, 40);
  Text(X + 65, Y + 2, Q(real ? kRealWeekdayShort[weekday] : kOrvWeekdayShort[weekday]), kWhite);

  // The dial with its corner texts and icons, at the drawing scale.
  // Black where the cell lies off the face.
  work_.SetSize(80 * M, 80 * M);
  // The corner texts already drawn on BackBuffer are copied into work_ below, so the dial is drawn
  // over them.
  work_.Image().fill(0xFF000000u);
  const QImage& face = std::as_const(BackBuffer).Image();
  const int x0 = std::max(X, 0), x1 = std::min(X + 80, face.width());
  // Copies only the rows and columns that lie both inside the cell and on the face.
  for (int j = std::max(-Y, 0); x1 > x0 && j < std::min(80, face.height() - Y); ++j) {
    const auto* src = reinterpret_cast<const uint32_t*>(face.constScanLine(Y + j));
    uint32_t* dst = work_.ScanLine(j * M) + (x0 - X) * M;
    if (M == 1) {
      std::copy(src + x0, src + x1, dst);
      continue;
    }
    // Doubles each pixel across, then copies the whole 160-pixel row into the row below it.
    for (int i = x0; i < x1; ++i, dst += 2) dst[0] = dst[1] = src[i];
    std::copy_n(work_.ScanLine(j * 2), 160, work_.ScanLine(j * 2 + 1));
  }

  // AM or PM in the middle of the lower half.
  TFont ampm;
  ampm.Name = QStringLiteral("Verdana");
  ampm.Height = -11 * M;
  ampm.Color = Skin.AnalogAmPm;
  // Crisp edges let EffectTextOut use its kept outline pixels for the AM/PM mark.
  ampm.NoAntialias = true;
  font_ = ampm;
  const QString mark = hour < 12 ? Q("AM") : Q("PM");
  // When the outline colour equals the text colour, double strike is drawn instead of an outline.
  EffectTextOut(Skin.AnalogAmPm == Skin.AnalogAmPmOutline ? kEffectDoubleStrike : kEffectOutline,
                (80 * M - TextWidth(ampm, mark)) / 2, 46 * M, mark, ampm, Skin.AnalogAmPmOutline, work_.Image());

  // The hands: narrow diamonds with a tail of 4 and a shadow below.
  const double c = 39.5 * M;
  auto P = [&](double r, double deg) {
    // Whole quarter turns give exact 0 and 1, so a half pixel rounds to even the same way at
    // 3:00 and at 15:00.
    deg = std::fmod(deg, 360.0);
    if (deg < 0) deg += 360.0;
    double cs, sn;
    if (deg == 0) cs = 1, sn = 0;
    else if (deg == 90) cs = 0, sn = 1;
    else if (deg == 180) cs = -1, sn = 0;
    else if (deg == 270) cs = 0, sn = -1;
    else cs = std::cos(deg * M_PI / 180.0), sn = std::sin(deg * M_PI / 180.0);
    return QPoint(static_cast<int>(std::nearbyint(cs * r * M + c)), static_cast<int>(std::nearbyint(sn * r * M + c)));
  };
  auto hand = [&](double length, double deg) {
    QPolygon poly;
    // A diamond with its tip at length, its sides 1 to each side of the line, and its tail 4
    // behind the centre.
    poly << P(length, deg) << P(1, deg + 90) << P(4, deg + 180) << P(1, deg - 90);
    return poly;
  };
  // The angle runs clockwise from 3 o'clock in screen coordinates. For example, 3:00 gives 180 /
  // 720 * 360 - 90 = 0 (pointing right), and 9:30 gives 195.
  const double hourAngle = (hour * 60 + minute) / 720.0 * 360.0 - 90.0;
  const double minuteAngle = (minute * 60) / 3600.0 * 360.0 - 90.0;
  const QPolygon hourHand = hand(15, hourAngle), minuteHand = hand(25, minuteAngle);
  {
    QPainter p(&work_.Image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(0.5, 0.5);  // integer points name pixels, as the hands' arithmetic means
    auto draw = [&](const QPolygon& poly, TColor pen, int width, TColor brush) {
      p.setPen(QPen(ToQColor(pen), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(ToQColor(brush));
      p.drawPolygon(poly);
    };
    // Each shadow is drawn first with a wider pen, and its hand is drawn over it.
    draw(hourHand.translated(1, 1), Skin.AnalogShadow, 2 * M, Skin.AnalogShadow);
    draw(hourHand, Skin.AnalogAllow, M, Skin.AnalogAllow);
    draw(minuteHand.translated(M, M), Skin.AnalogShadow, 2 * M, Skin.AnalogShadow);
    draw(minuteHand, Skin.AnalogHighlight, M, Skin.AnalogAllow);
  }
  if (Skin.AntiAlias) {
    HalveBitmap(work_, dial_);
    DrawOpaque(BackBuffer, X, Y, dial_);
  } else {
    DrawOpaque(BackBuffer, X, Y, work_);
  }

  // The real clock has no maintenance note.
  if (real) return;
  // The maintenance note, the one text with smooth edges: it sits on the dial.
  const int32_t state = MaintenanceState();
  QString note;
  // A positive state, a negative state and a down server each give their own note; otherwise no
  // note is drawn.
  if (state > 0)
    note = Q("臨時メンテ中");
  else if (state < 0)
    note = Q("定期メンテ中");
  else if (IsServerDown(cell))
    note = Q("臨時メンテ？");
  if (note.isEmpty()) return;
  // The final false leaves anti-aliasing on, so this text is drawn pass by pass rather than from
  // kept outline pixels.
  SetFont(kPGothic, 11, false, Rgb(255, 0, 0), false);
  // The note sits on the cell's bottom edge, lifted by the line height of one sample character.
  Text(X + CentreIn(note, 80), Y + CellHeight() - TextHeight(font_, Q("あ")), note, kWhite);
}

}  // namespace kw
