/*
 * Turns a schedule entry and the server times into the quest table's texts, its detail panel and
 * its dial picture. QuestPanel fills a TQuestPanel with the texts and a TQuestDial. It finds the
 * next real start and end through TOrvTime::NextRealTime and counts down to them from CurrentTime.
 * DrawQuestDial then draws that TQuestDial onto a 120-pixel image, in this order: the weekday
 * ring, the white inner disc, the range sector and its edges, the red "now" hand, and last the
 * face with its ticks and labels.
 */
#include "clock/alarms/u_questtable.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <cmath>
#include <numbers>

#include "clock/engine/u_orvtime.h"
#include "common/cp932.h"

namespace kw {

namespace {

constexpr int kMinutesPerDay = 1440;

// The first UTF-8 character, or empty for an empty string; it shortens weekday names to one
// letter.
std::string FirstChar(const std::string& s) {
  const auto chars = SplitUtf8Chars(s);
  return chars.empty() ? std::string() : chars.front();
}

// The next real time at which server s shows the game minute of the day on the weekday
// (7: the earliest over all weekdays); 0 when the server has no base.
TDateTime NextAt(const TOrvTime& orv, int32_t s, int32_t week, int32_t minutes) {
  // Minutes become hour and minute with second 0: 570 gives 9:30:00.
  TGameWeekTime target{0, minutes / 60, minutes % 60, 0};
  if (week != 7) {
    target.Weekday = week;
    return orv.NextRealTime(s, target);
  }
  // For an every-day entry, the earliest non-zero time over all seven weekdays is taken. A 0 (no
  // time base) is skipped, so seven zeros give 0.
  TDateTime best = 0;
  for (int32_t d = 0; d < 7; ++d) {
    target.Weekday = d;
    const TDateTime t = orv.NextRealTime(s, target);
    if (t != 0 && (best == 0 || t < best)) best = t;
  }
  return best;
}

std::string Countdown(TDateTime now, TDateTime next) {
  // Milliseconds are divided by 1000 and truncated to whole seconds. A time already past reads as
  // 0 seconds.
  return "あと " + QuestCountdownText((ToMs(next) - ToMs(now)) / 1000);
}

// The dial's geometry: angles clockwise from the top, in radians.
constexpr double kCentre = kQuestDialSize / 2.0;

// Angle 0 points to the top and grows clockwise because screen y grows downward: angle pi/2 at
// radius 10 gives (70, 60).
QPointF At(double angle, double radius) {
  return {kCentre + radius * std::sin(angle), kCentre - radius * std::cos(angle)};
}

// A game day of 1440 minutes is one full turn: minute 360 gives pi/2, the right-hand side, where
// the face's "6" sits.
double MinuteAngle(int64_t minute) { return static_cast<double>(minute) / kMinutesPerDay * 2 * std::numbers::pi; }

// A sector of the circle of the radius around the centre, clockwise from angle by span.
void FillSector(QPainter& p, double radius, double angle, double span, const QColor& colour) {
  const QRectF box(kCentre - radius, kCentre - radius, 2 * radius, 2 * radius);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // For Qt, the clockwise-from-top angle a becomes pi/2 - a, and the span is negated to run
  // clockwise. Angle 0 gives 90 degrees, or 1440 units.
  const double toQt = 180 * 16 / std::numbers::pi;  // Qt counts 1/16 degrees anticlockwise from 3 o'clock
  p.drawPie(box, static_cast<int>(std::lround((std::numbers::pi / 2 - angle) * toQt)),
            -static_cast<int>(std::lround(span * toQt)));
}

// Grey marks the entry's weekday or weekdays other than today and yellow marks today's. Red is for
// today's letter and the now hand, blue for the range edges.
const QColor kGrey(200, 200, 200), kYellow(255, 255, 200), kRed(255, 64, 64), kBlue(100, 100, 255);

QFont DialFont(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ ゴシック"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void DrawWeekRing(QPainter& p, const TQuestDial& d) {
  const double sector = 2 * std::numbers::pi / 7;
  // Only the entry's weekday, or all seven for 7, gets a colour. It is yellow when it is the
  // server's today and grey otherwise. Every other sector stays white and is not filled.
  auto ringColour = [&](int32_t i) -> QColor {
    if (d.Week == 7) return i == d.Today ? kYellow : kGrey;
    if (d.Week == i) return i == d.Today ? kYellow : kGrey;
    return Qt::white;
  };
  // Sectors are filled out to the full radius of 60. The white disc drawn at the end leaves only
  // the outer ring showing.
  for (int32_t i = 0; i < 7; ++i)
    if (ringColour(i) != QColor(Qt::white)) FillSector(p, kCentre, i * sector, sector, ringColour(i));

  for (int32_t i = 0; i < 7; ++i) {
    const bool today = i == d.Today;
    const QFont font = DialFont(12, today);
    const QFontMetrics fm(font);
    // The letter sits left of its point by a blank and 2 pixels, centred vertically, on the
    // colour of its sector.
    const QPointF at = At((i + 0.5) * sector, 49);
    // WeekdayName gives empty outside 0..6, which cannot happen here.
    const QString letter = QString::fromStdString(FirstChar(TOrvTime::WeekdayName(i)));
    const QRectF box(at.x() - fm.horizontalAdvance(QLatin1Char(' ')) - 2, at.y() - fm.height() / 2.0,
                     fm.horizontalAdvance(letter), fm.height());
    p.fillRect(box, ringColour(i));
    p.setFont(font);
    p.setPen(today ? kRed : QColor(Qt::black));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, letter);
    p.setPen(Qt::black);
    // Each spoke runs from the rim to the centre at a sector boundary. The white disc later hides
    // its inner part.
    p.drawLine(At(i * sector, 59), QPointF(kCentre, kCentre));
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(0, 0, kQuestDialSize - 1, kQuestDialSize - 1));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // A white disc of radius 40 clears the middle for the range and the face.
  p.drawEllipse(QRectF(20, 20, 80, 80));
}

void DrawRange(QPainter& p, const TQuestDial& d) {
  const int64_t s = d.StartMinute, e = d.EndMinute;
  // The range is lit when the entry runs every day or on the server's weekday now. A Week of -1 is
  // never lit.
  const bool lit = d.Week == 7 || (d.Week >= 0 && d.Week == d.Today);
  const QColor colour = lit ? kYellow : kGrey;
  // A range of a whole day or more, such as 0 to 1440, fills the whole inner disc.
  if (e - s >= kMinutesPerDay) {
    FillSector(p, 40, 0, 2 * std::numbers::pi, colour);
  } else {
    // An end before the start (written without the 24+ hours) runs on over midnight.
    const int64_t span = ((e - s) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
    if (span > 0) FillSector(p, 40, MinuteAngle(s), MinuteAngle(span), colour);
  }
  // The edges are left out only when the end is exactly one day after the start, because both
  // lines would then fall on the same angle.
  if (e != s + kMinutesPerDay) {
    p.setPen(QPen(kBlue, 1));
    p.drawLine(QPointF(kCentre, kCentre), At(MinuteAngle(s), 39));
    p.drawLine(QPointF(kCentre, kCentre), At(MinuteAngle(e), 39));
  }
}

// The face is drawn over everything else. It has 96 ticks, one each 15 game minutes, and every
// fourth tick (each hour) reaches in to radius 30.
void DrawFace(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(20, 20, 79, 79));
  for (int i = 0; i < 96; ++i) {
    const double a = i / 96.0 * 2 * std::numbers::pi;
    p.drawLine(At(a, 39), At(a, i % 4 == 0 ? 30 : 35));
  }
  p.setFont(DialFont(9));
  const QFontMetrics fm(p.font());
  const char* const labels[] = {"0", "6", "12", "18"};
  for (int i = 0; i < 4; ++i) {
    const QPointF at = At(i * std::numbers::pi / 2, 25);
    const QString text = QString::fromLatin1(labels[i]);
    const QRectF box(at.x() - fm.horizontalAdvance(text) / 2.0, at.y() - fm.height() / 2.0,
                     fm.horizontalAdvance(text), fm.height());
    p.drawText(box, Qt::AlignCenter, text);
  }
}

}  // namespace

// The stored text fields are used as they stand, so a damaged field shows as written, for example
// "09:00～12:30".
std::string QuestRangeText(const TScheduleEntry& e) {
  return e.StartHText + ":" + e.StartMText + "～" + e.EndHText + ":" + e.EndMText;
}

std::string QuestListTimeText(const TScheduleEntry& e) {
  std::string text = QuestRangeText(e);
  // Only a single weekday gets the one-letter suffix; every-day and damaged weekdays get none.
  if (e.Week >= 0 && e.Week <= 6) text += "(" + FirstChar(TOrvTime::WeekdayName(e.Week)) + ")";
  return text;
}

// 3725 gives "1時間02分05秒", 65 gives "01分05秒" and 5 gives "05秒".
std::string QuestCountdownText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  std::string text;
  if (seconds >= 3600) text += std::to_string(seconds / 3600) + "時間";
  if (seconds >= 60) text += TOrvTime::ZeroPad(static_cast<int32_t>(seconds / 60 % 60), 2) + "分";
  return text + TOrvTime::ZeroPad(static_cast<int32_t>(seconds % 60), 2) + "秒";
}

std::string QuestRealTimeText(std::string_view prefix, TDateTime t) {
  const DateTimeParts p = DecodeDateTime(t);
  const auto z = [](int n) { return TOrvTime::ZeroPad(n, 2); };
  return std::string(prefix) + z(p.month) + "/" + z(p.day) + " " + z(p.hour) + ":" + z(p.minute) + ":" +
         z(p.second);
}

// A null entry gives the default panel: no texts, and an inactive dial that shows only the face.
TQuestPanel QuestPanel(const TOrvTime& orv, const TScheduleEntry* entry, int32_t server) {
  TQuestPanel panel;
  if (!entry) return panel;
  const TScheduleEntry& e = *entry;
  panel.Name = e.Name;
  panel.DTime = QuestRangeText(e);
  if (e.Week == 7)
    panel.Week = "毎日";
  else if (e.Week >= 0 && e.Week <= 6)
    panel.Week = TOrvTime::WeekdayName(e.Week) + "のみ";

  // The index must be inside both ServerCount and the Servers vector. Otherwise the texts are kept
  // but the dial stays inactive.
  if (server < 0 || server >= orv.ServerCount || static_cast<size_t>(server) >= orv.Servers.size()) return panel;
  TQuestDial& dial = panel.Dial;
  dial.Active = true;
  // Anything outside 0..7 becomes -1, so no ring sector or range is lit for it.
  dial.Week = e.Week >= 0 && e.Week <= 7 ? e.Week : -1;
  // Hours written past 24 give minutes past 1440: 25:30 gives 1530.
  if (e.StartH >= 0 && e.StartM >= 0) dial.StartMinute = e.StartH * 60 + e.StartM;
  if (e.EndH >= 0 && e.EndM >= 0) dial.EndMinute = e.EndH * 60 + e.EndM;
  if (orv.Servers[server].RealBase == 0) return panel;  // no time base: no game time now

  const TDateTime now = orv.CurrentTime();
  // The server's game week second now becomes a weekday and a minute of the day for the ring and
  // the hand.
  const TGameWeekTime g = TGameWeekTime::FromSeconds(orv.GameSecondsOfWeek(server, now));
  dial.Today = g.Weekday;
  dial.NowMinute = g.Hour * 60 + g.Minute;
  // Without a usable weekday there is no target day, so no real times are computed.
  if (dial.Week < 0) return panel;
  if (dial.StartMinute >= 0) {
    const TDateTime start = NextAt(orv, server, dial.Week, dial.StartMinute);
    panel.RTimeS = QuestRealTimeText("開始 ", start);
    panel.RRestS = Countdown(now, start);
  }
  if (dial.EndMinute >= 0) {
    const TDateTime end = NextAt(orv, server, dial.Week, dial.EndMinute);
    panel.RTimeE = QuestRealTimeText("終了 ", end);
    panel.RRestE = Countdown(now, end);
  }
  return panel;
}

QImage DrawQuestDial(const TQuestDial& d) {
  QImage image(kQuestDialSize, kQuestDialSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (d.Active) {
    DrawWeekRing(p, d);
    // The range needs both minutes; a damaged start or end leaves out the whole range.
    if (d.StartMinute >= 0 && d.EndMinute >= 0) DrawRange(p, d);
    if (d.NowMinute >= 0) {
      p.setPen(QPen(kRed, 2));
      // The now hand is a red 2-pixel line out to radius 39, the same length as the tick marks.
      p.drawLine(QPointF(kCentre, kCentre), At(MinuteAngle(d.NowMinute), 39));
    }
  }
  DrawFace(p);
  return image;
}

}  // namespace kw
