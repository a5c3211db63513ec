/*
 * Judges a clock's reported base for a game server in one of three ways. A trusted report is
 * published outright. A report within tolerance of the confirmed anchor is accepted. Any other
 * report is published only when enough held reports agree with it. Distances are measured in game
 * seconds at the given instant, taken round a seven-day week.
 */
#include "server/crowd.h"

#include <algorithm>
#include <set>

#include "clock/engine/u_orvtime.h"

namespace kw::server {

int GameSecondsAt(const BaseTime& base, int64_t atMs) {
  return TOrvTime::WeekSecondsFromBase({base.weekday, base.hour, base.minute, 0},
                                       FromMs(base.realBaseMs), FromMs(atMs));
}

int GameDistance(const BaseTime& a, const BaseTime& b, int64_t atMs) {
  constexpr int kWeek = 7 * 86400;
  const int d = std::abs(GameSecondsAt(a, atMs) - GameSecondsAt(b, atMs)) % kWeek;
  // Taking the difference modulo a week and then the shorter way round keeps the result at most
  // half a week. Bases 600000 seconds apart give min(600000, 604800 - 600000) = 4800.
  return std::min(d, kWeek - d);
}

CrowdVerdict JudgeReport(const CrowdRules& rules, const SourcedBase& report, bool trusted,
                         const std::optional<BaseTime>& anchor,
                         const std::vector<SourcedBase>& held, int64_t nowMs) {
  CrowdVerdict v;
  if (trusted) {
    v.kind = CrowdVerdict::kPublished;
    v.agreeing = rules.agreeing;
    return v;
  }
  if (anchor && GameDistance(*anchor, report.base, nowMs) <= rules.toleranceGameSeconds) {
    v.kind = CrowdVerdict::kAccepted;
    return v;
  }
  // The newest agreeing reports first, each from a clock and an address not counted yet.
  std::vector<const SourcedBase*> newestFirst;
  for (const auto& h : held) newestFirst.push_back(&h);
  std::sort(newestFirst.begin(), newestFirst.end(),
            [](const SourcedBase* a, const SourcedBase* b) { return a->id > b->id; });
  // Seeding both sets with the report's own clock and address means a held report sharing either
  // one never adds a vote.
  std::set<std::string> clocks{report.clock}, addresses{report.address};
  for (const SourcedBase* h : newestFirst) {
    if (GameDistance(h->base, report.base, nowMs) > rules.toleranceGameSeconds) continue;
    if (clocks.contains(h->clock) || addresses.contains(h->address)) continue;
    clocks.insert(h->clock);
    addresses.insert(h->address);
    v.helpers.push_back(h->id);
  }
  v.agreeing = 1 + static_cast<int>(v.helpers.size());
  v.kind = v.agreeing >= rules.agreeing ? CrowdVerdict::kPublished : CrowdVerdict::kHeld;
  // A held verdict names no helpers, so the caller only consumes them on publish.
  if (v.kind == CrowdVerdict::kHeld) v.helpers.clear();
  return v;
}

}  // namespace kw::server
