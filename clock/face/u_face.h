// The clock face: a strip of cells (one per game server shown, then the real clock and the
// chaos countdown) drawn into a 32-bit back buffer that the clock window shows. A server cell
// is drawn again only when its game minute changes, the real-clock and chaos cells only when
// the real second changes.
#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clock/face/abitmap.h"
#include "clock/face/abitmap_etcs.h"
#include "clock/face/u_skinctrl.h"
#include "common/datetime.h"
#include "common/quiet_stretch.h"

namespace kw {

struct TAppInfos;
class TOrvTime;

constexpr int32_t kRealClockCell = 99;
constexpr int32_t kChaosCell = 100;

// "  7" style padding: width copies of ch, then n's digits, of which the last width remain.
QString PadNumber(QChar ch, int32_t n, int width);

// The chaos countdown of s seconds (the digital and analog faces, and the mini face).
QString ChaosCountdownText(int64_t s);
QString ChaosCountdownTextMini(int64_t s);
// Its colour on the digital and analog faces in phase p.
TColor ChaosCountdownColor(int32_t p, int64_t s);

// Background index of a game hour: 0 night (0-4, 19-23), 1 morning (5-8), 2 day (9-18).
int BackgroundIndex(int hour);

// Averages each 2 x 2 pixels of source to one pixel of dest, which takes half its size.
void HalveBitmap(const TABitmap& source, TABitmap& dest);

// What the face asks of parts of the clock that may not be there yet. Empty hooks take the
// defaults: maintenance and server state from the engine, the game client's server = the
// chosen server when it is one, else 0, the mini timer not running.
struct FaceHooks {
  std::function<int32_t()> MaintenanceState;
  std::function<bool(int32_t)> IsServerDown;
  std::function<int32_t()> SelectedGameServer;
  std::function<bool()> TimerActive;
};

struct FaceIcons {
  TABitmap Bell, ChaosAlarm, Timer;        // 16 x 16, 16 x 16, 19 x 19
  TABitmap BellMD, ChaosAlarmMD, TimerMD;  // 4 x 20 strips for the mini face
};

class TFace {
 public:
  // The engine and the settings must outlive the face; both are read on every refresh.
  TFace(const TOrvTime& orv, const TAppInfos& settings);

  FaceHooks Hooks;
  TSkinInUse Skin;
  FaceIcons Icons;  // from the program's resources
  TABitmap BackBuffer;
  // Entry i + 1: server i's game minute of the week last drawn (entry 1 also for the single
  // cell of one chosen server); entry 0 is not used.
  std::vector<int32_t> FaceMinuteCache;

  void ResetFaceCache();
  // The next refresh checks every cell again: for a change of what a cell would show that does
  // not come with the time (a clock switched on or off, new time bases, the mini timer).
  void Recheck() { quiet_ = {}; }
  // The end of the quiet stretch that the last refresh found (0 after Recheck).
  int64_t QuietUntilMs() const { return quiet_.untilMs; }
  // One refresh at the engine's current time: resizes the back buffer to the cells shown
  // and draws the cells whose picture changed: a server cell when its game minute changed,
  // the real-clock and chaos cells when what they show changed (their minute, countdown,
  // colour, icons or place). True when something was drawn. A refresh before the earliest
  // moment at which the last one's cells could change checks nothing.
  bool RefreshFace();
  bool RefreshFace(TDateTime now);
  void DrawFaceCell(int32_t cell, int x, int y, TDateTime now);
  void DrawAnalogCell(int32_t cell, int x, int y, int hour, int minute, int weekday, TDateTime now);

  // Cell size of the face mode: the day background, the mini background or the analog face.
  int CellWidth() const;
  int CellHeight() const;
  // (width - width of text in the current font) div 2.
  int CentreIn(const QString& text, int width) const;

  int64_t CellDraws = 0;  // cells drawn since creation
  // The part of the back buffer whose pixels the last refresh changed: the window repaints
  // only that.
  QRect DrawnRect;

 private:
  int32_t MaintenanceState() const;
  bool IsServerDown(int32_t i) const;
  int32_t SelectedGameServer() const;
  bool TimerActive() const;
  void SetFont(const char* name, int height, bool bold, TColor color, bool noAntialias = true);
  void Text(int x, int y, const QString& text, TColor outline);
  // The cell's background for the hour it shows, and its icons.
  void DrawBackground(int32_t cell, int x, int y, int hour);
  void DrawIcons(int32_t cell, int x, int y, int ch);
  void DrawChaosCell(int x, int y, TDateTime now);
  // Prepares the texts of the cells as they will show their coming minutes (the next ten game
  // minutes of the count server cells from first, the real-clock and chaos cells' next real
  // minute), so that the texts those need are shaped and kept together, once every 36 s. An
  // idle clock redraws a cell every few seconds, time enough for the machine to let the memory
  // that shaping uses go cold: shaped one by one, each minute would pay for it again.
  void PrepareComingMinutes(int32_t first, int32_t count, TDateTime now);
  QString ServerInitial(int32_t cell) const;

  // What the real-clock and chaos cells at (x, y) would show at now, as numbers: a cell whose
  // key did not change would be drawn with the same pixels.
  using CellKey = std::array<int64_t, 10>;
  CellKey RealCellKey(int x, int y, TDateTime now) const;
  CellKey ChaosCellKey(int x, int y, TDateTime now) const;

  const TOrvTime& orv_;
  const TAppInfos& settings_;
  TFont font_;  // the back buffer's current font
  TABitmap work_;  // the analog dial at the drawing scale
  TABitmap dial_;  // and averaged down to the cell's size
  TABitmap before_;  // a cell as it was before it was drawn again
  std::optional<CellKey> realKey_, chaosKey_;  // as last drawn
  std::optional<int64_t> preparedUntilMs_;      // the coming minutes are prepared until then
  QuietStretch quiet_;  // from the last full refresh: no cell's picture can change
  bool preparing_ = false;                      // texts are only prepared, not drawn
};

}  // namespace kw
