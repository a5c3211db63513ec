// The time converter's arithmetic: the next real times at which a server shows a game time,
// every server's game time at a real date-time, and the texts of the result rows.
#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/datetime.h"

namespace kw {

class TOrvTime;

// Real seconds of one game day and of one game week.
constexpr int32_t kRealSecondsPerGameDay = 5184;
constexpr int32_t kRealSecondsPerGameWeek = 36288;
constexpr int kTimeCalcRows = 5;

// The next five real times, from the engine's current time, at which the server shows the
// game time hour:minute:00. weekChoice 0 means every game day (rows one game day apart, the
// first the earliest over all weekdays); 1..7 the game weekday weekChoice - 1 (rows one game
// week apart). Nothing when the server is unknown or has no time base.
std::optional<std::array<TDateTime, kTimeCalcRows>> NextRealTimes(const TOrvTime& orv, int32_t server,
                                                                 int32_t weekChoice, int32_t hour, int32_t minute);

// A result row: "今日(ddd)  hh時nn分ss秒" on the date of now, "明日(ddd)  ..." on the next
// date, "yyyy年mm月dd日(ddd)  ..." otherwise; ddd is the locale's short weekday name.
QString RealTimeRowText(TDateTime t, TDateTime now, const QLocale& locale);

// "天の日  hh時nn分" for game seconds of the week.
std::string GameTimeText(int32_t weekSeconds);

// Every server's game time at the real date-time year-month-day hour:minute:00, one text per
// server in table order. Nothing when that date-time does not exist.
std::optional<std::vector<std::string>> GameTimesAt(const TOrvTime& orv, int32_t year, int32_t month,
                                                    int32_t day, int32_t hour, int32_t minute);

// Days of the month (February 29 in leap years); 0 for a month outside 1..12.
int32_t DaysInMonth(int32_t year, int32_t month);

// The numbers first..last as texts zero-padded to width ("00" .. "23").
std::vector<QString> NumberItems(int32_t first, int32_t last, int32_t width = 2);

}  // namespace kw
