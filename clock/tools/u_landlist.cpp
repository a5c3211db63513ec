/*
 * Implements the land manager's rules without a window: the deadline text and colour of a plot,
 * the coin-to-days rates, the hit test for the delete mark, the edits on the working list, and the
 * new-day watch. Deadlines and days compare whole day numbers, so a time of day never changes a
 * count. Each list edit first checks its row indexes and returns false, changing nothing, when one
 * is out of range.
 */
#include "clock/tools/u_landlist.h"

#include <algorithm>
#include <cmath>

namespace kw {

const char* const kLandTypeNames[kLandTypeCount] = {"一般住宅地", "高級・特別住宅地"};

namespace {

// Indexed like kLandTypeNames. For example, 18 coins on type 1 buy 90 days.
constexpr int32_t kDaysPerCoin[kLandTypeCount] = {6, 5};

// floor drops the time of day, so two moments on the same date give the same number.
int64_t DayNumber(TDateTime t) { return static_cast<int64_t>(std::floor(DateOf(t))); }

}  // namespace

LandDeadline LandDeadlineFor(TDateTime limitDate, TDateTime today) {
  LandDeadline d;
  const int64_t limit = DayNumber(limitDate);
  const int64_t now = DayNumber(today);
  d.text = "期限 " + FormatIniDate(DateOf(limitDate)) + "　　";
  // A deadline of today counts as 0 days left, not overdue, and gets the soon colour. With 3 days
  // left the count is not below 3, so the near colour is used; with 2 days left the soon colour is
  // used.
  if (limit >= now) {
    d.days = static_cast<int32_t>(limit - now);
    d.color = d.days < 3 ? kLandSoonColor : d.days < 7 ? kLandNearColor : kLandFarColor;
    d.text += "残 " + std::to_string(d.days) + "日";
  } else {
    d.overdue = true;
    d.days = static_cast<int32_t>(now - limit);
    d.color = kLandOverdueColor;
    d.text += std::to_string(d.days) + "日超過";
  }
  return d;
}

bool HitsLandDeleteMark(int x, int y) { return x > 328 && x <= 343 && y > 16 && y <= 33; }

int32_t CoinExtendDays(int32_t landType, int32_t coins) {
  // An out-of-range type or coin count is clamped rather than rejected: type 5 becomes 1, and 0
  // coins becomes 1 coin, which is 6 days on type 0.
  const int32_t type = std::clamp(landType, 0, kLandTypeCount - 1);
  return std::clamp(coins, kMinCoins, kMaxCoins) * kDaysPerCoin[type];
}

bool TLandList::Add(const HList& record) {
  if (Full()) return false;
  records_.push_back(record);
  return true;
}

bool TLandList::Replace(int32_t row, const HList& record) {
  if (!Valid(row)) return false;
  records_[static_cast<size_t>(row)] = record;
  return true;
}

bool TLandList::Remove(int32_t row) {
  if (!Valid(row)) return false;
  records_.erase(records_.begin() + row);
  return true;
}

bool TLandList::Move(int32_t from, int32_t to) {
  if (Count() < 2 || !Valid(from) || !Valid(to)) return false;
  if (from == to) return true;
  // The insert happens after the erase, so to indexes the shortened list. For example, moving from
  // 0 to 2 in [A,B,C] gives [B,C] and then [B,C,A], leaving A at 2.
  HList moved = std::move(records_[static_cast<size_t>(from)]);
  records_.erase(records_.begin() + from);
  records_.insert(records_.begin() + to, std::move(moved));
  return true;
}

bool TLandList::Extend(int32_t row, int32_t days) {
  if (!Valid(row)) return false;
  HList& h = records_[static_cast<size_t>(row)];
  // The time of day is dropped before adding, so the new deadline is a whole date; a negative
  // number of days moves it earlier.
  h.LimitDate = DateOf(h.LimitDate) + days;
  return true;
}

HList TLandList::NewRecord(TDateTime today) {
  HList h;
  h.Caption.clear();
  h.LimitDate = DateOf(today);
  h.CaptColor = 0;
  return h;
}

bool TDayWatch::Changed(TDateTime now) {
  const TDateTime date = DateOf(now);
  // A call on the same date as the last one seen, including the date given to the constructor,
  // reports no change.
  if (date == date_) return false;
  date_ = date;
  return true;
}

}  // namespace kw
