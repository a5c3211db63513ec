/*
 * Computes the time converter's results from the engine's per-server time bases. NextRealTimes
 * finds the first real time showing a game time and then adds fixed real-second steps for the
 * following rows. GameTimesAt encodes a real date-time and asks the engine for each server's game
 * seconds of the week. The text functions format these values for the result list, and DaysInMonth
 * and NumberItems fill the dialog's pickers.
 */
#include "clock/tools/u_timecalc.h"

#include <algorithm>

#include "clock/engine/u_orvtime.h"

namespace kw {

std::optional<std::array<TDateTime, kTimeCalcRows>> NextRealTimes(const TOrvTime& orv, int32_t server,
                                                                 int32_t weekChoice, int32_t hour, int32_t minute) {
  // The index is checked against both ServerCount and the table size. A RealBase of 0 means the
  // server has no base to count from.
  if (server < 0 || server >= orv.ServerCount || server >= static_cast<int32_t>(orv.Servers.size()) ||
      orv.Servers[server].RealBase == 0)
    return std::nullopt;
  TDateTime first = 0;
  int32_t step = 0;
  // A weekChoice of 0 or below merges all seven weekdays into rows one game day apart. Values 1..7
  // pick one weekday, and values above 7 clamp to the last weekday.
  if (weekChoice <= 0) {
    // The earliest of the seven weekdays; a year ahead is later than any of them.
    first = IncYear(orv.CurrentTime(), 1);
    for (int32_t d = 0; d < 7; ++d) first = std::min(first, orv.NextRealTime(server, {d, hour, minute, 0}));
    step = kRealSecondsPerGameDay;
  } else {
    first = orv.NextRealTime(server, {std::min(weekChoice, 7) - 1, hour, minute, 0});
    step = kRealSecondsPerGameWeek;
  }
  std::array<TDateTime, kTimeCalcRows> rows{};
  // Steps are real seconds converted to days, TDateTime's unit. With a step of 5184, row 2 lies
  // 10368 s, or 0.12 days, after the first row.
  for (int k = 0; k < kTimeCalcRows; ++k) rows[k] = first + static_cast<double>(k) * step / 86400.0;
  return rows;
}

QString RealTimeRowText(TDateTime t, TDateTime now, const QLocale& locale) {
  const DateTimeParts p = DecodeDateTime(t);
  const int dow = DayOfWeek(t);  // 1 = Sunday
  // DayOfWeek counts Sunday as 1, while QLocale counts Monday as 1 through Sunday as 7. Sunday is
  // therefore mapped to 7 and every other day moves down by one.
  const QString day = locale.dayName(dow == 1 ? 7 : dow - 1, QLocale::ShortFormat);
  const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  const QString time = two(p.hour) + QStringLiteral("時") + two(p.minute) + QStringLiteral("分") + two(p.second) +
                       QStringLiteral("秒");
  const TDateTime date = DateOf(t), today = DateOf(now);
  QString head;
  // Calendar dates are compared, so a row a few minutes after midnight tonight already reads as
  // tomorrow.
  if (date == today)
    head = QStringLiteral("今日");
  else if (date == today + 1)
    head = QStringLiteral("明日");
  else
    head = QStringLiteral("%1年%2月%3日").arg(p.year, 4, 10, QLatin1Char('0')).arg(two(p.month), two(p.day));
  return head + QStringLiteral("(") + day + QStringLiteral(")  ") + time;
}

std::string GameTimeText(int32_t weekSeconds) {
  const TGameWeekTime g = TGameWeekTime::FromSeconds(weekSeconds);
  return TOrvTime::WeekdayName(g.Weekday) + "  " + TOrvTime::ZeroPad(g.Hour, 2) + "時" + TOrvTime::ZeroPad(g.Minute, 2) +
         "分";
}

std::optional<std::vector<std::string>> GameTimesAt(const TOrvTime& orv, int32_t year, int32_t month, int32_t day,
                                                    int32_t hour, int32_t minute) {
  TDateTime t = 0;
  // A date that does not exist, such as February 30, fails to encode and yields no result instead
  // of rolling over.
  if (!TryEncodeDateTime({.year = year, .month = month, .day = day, .hour = hour, .minute = minute}, t))
    return std::nullopt;
  std::vector<std::string> texts;
  // The loop runs to ServerCount, giving one text per counted server in table order.
  for (int32_t i = 0; i < orv.ServerCount; ++i) texts.push_back(GameTimeText(orv.GameSecondsOfWeek(i, t)));
  return texts;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // This is the Gregorian leap rule: 1900 is not a leap year, but 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::vector<QString> NumberItems(int32_t first, int32_t last, int32_t width) {
  std::vector<QString> items;
  // The list is empty when first is greater than last.
  for (int32_t n = first; n <= last; ++n) items.push_back(QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')));
  return items;
}

}  // namespace kw
