// What the land manager decides without a window: the deadline line of a plot (days left or
// overdue, and its colours), the working copy of the land list, the coin calculator's rates,
// the delete mark's place in a row, and the watch for a new day.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clock/settings/u_landrecord.h"
#include "common/datetime.h"

namespace kw {

// Colours as 0x00BBGGRR.
constexpr uint32_t LandRgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}
constexpr uint32_t kLandSoonColor = LandRgb(255, 0, 0);      // fewer than 3 days left
constexpr uint32_t kLandNearColor = LandRgb(128, 80, 0);     // fewer than 7 days left
constexpr uint32_t kLandFarColor = LandRgb(0, 0, 0);
constexpr uint32_t kLandOverdueColor = LandRgb(255, 255, 255);  // text on kLandOverdueBox
constexpr uint32_t kLandOverdueBox = LandRgb(128, 0, 0);

// The deadline line of one plot as of today (both whole dates; a time of day is ignored).
struct LandDeadline {
  bool overdue = false;
  int32_t days = 0;  // days left, or days overdue
  uint32_t color = kLandFarColor;
  std::string text;  // "期限 yyyy/mm/dd　　残 N日" or "期限 yyyy/mm/dd　　N日超過"
};
LandDeadline LandDeadlineFor(TDateTime limitDate, TDateTime today);

// The delete mark of a row: a release with x (in the data cell) in 329..343 and y in 17..33.
bool HitsLandDeleteMark(int x, int y);

// The land types of the coin calculator and the days one coin buys on each.
constexpr int32_t kLandTypeCount = 2;
extern const char* const kLandTypeNames[kLandTypeCount];
constexpr int32_t kMinCoins = 1, kMaxCoins = 18;
constexpr int32_t kMinExtendDays = 1, kMaxExtendDays = 108;
// Days bought by coins on a land type (type and coins held to their ranges).
int32_t CoinExtendDays(int32_t landType, int32_t coins);

// The manager's working copy of the land list: the dialog edits it, and OK hands it back.
// Operations with a row that does not exist change nothing and return false.
class TLandList {
 public:
  TLandList() = default;
  TLandList(std::vector<HList> records, bool alarmSW) : AlarmSW(alarmSW), records_(std::move(records)) {}

  const std::vector<HList>& Records() const { return records_; }
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  bool Full() const { return Count() >= kMaxLandRecords; }
  bool Valid(int32_t row) const { return row >= 0 && row < Count(); }
  const HList& At(int32_t row) const { return records_.at(static_cast<size_t>(row)); }

  // False when the list is full.
  bool Add(const HList& record);
  bool Replace(int32_t row, const HList& record);
  bool Remove(int32_t row);
  // Moves the record at from so that it ends up at to; nothing with fewer than two records.
  bool Move(int32_t from, int32_t to);
  // Adds days to the record's deadline.
  bool Extend(int32_t row, int32_t days);

  // A new, empty plot as the editor offers it: no name, today, black, no note.
  static HList NewRecord(TDateTime today);

  bool AlarmSW = false;

 private:
  std::vector<HList> records_;
};

// Notices the change of the date: Changed is true once for every new date it is shown.
class TDayWatch {
 public:
  explicit TDayWatch(TDateTime now) : date_(DateOf(now)) {}
  bool Changed(TDateTime now);

 private:
  TDateTime date_;
};

}  // namespace kw
