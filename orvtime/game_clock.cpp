/*
 * GameClock feeds httpctrl.cfg and the cached time bases and clock correction in kronwel.ini to a
 * TOrvTime engine, and records per server whether a base was read. Load must succeed before Now
 * lists any server; until then Now is empty and MsToNextChange counts only to the next real
 * minute. ReloadIfChanged compares the newer write time of the two files with the one taken at the
 * last successful Load.
 */
#include "orvtime/game_clock.h"

#include <algorithm>

#include "clock/settings/u_appinfos.h"
#include "common/ini_file.h"
#include "common/program_folder.h"

namespace kw {
namespace {

std::filesystem::file_time_type WriteTime(const std::string& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(path, ec);
  // An unreadable or missing file gives min(), so it never wins the max in Stamp.
  return ec ? std::filesystem::file_time_type::min() : t;
}

}  // namespace

GameClock::GameClock(std::string folder, const Clock& clock, LogSink& log)
    : folder_(std::move(folder)), clock_(clock), log_(log) {}

std::filesystem::file_time_type GameClock::Stamp() const {
  return std::max(WriteTime(folder_ + "/httpctrl.cfg"), WriteTime(SettingsFile(folder_)));
}

bool GameClock::Load() {
  std::error_code ec;
  // On failure the earlier engine, cache flags and stamp are kept.
  if (!std::filesystem::is_regular_file(folder_ + "/httpctrl.cfg", ec)) return false;
  // Taken before reading, so a file written during the read leaves a newer stamp and causes
  // another load later.
  loaded_ = Stamp();
  orv_ = std::make_unique<TOrvTime>(folder_, clock_, &log_, TOrvTime::ServerListCheck::Skip);
  const IniFile ini(SettingsFile(folder_), &log_);
  orv_->TimeAdjustOffset = ini.ReadFloat("SubClockSystem", "TimeAdjustOffset", 0);
  const std::vector<CachedBase> read = ReadTimeBaseCache(ini, *orv_, &log_);
  cached_.clear();
  // A server counts as cached only for CachedBase::Read.
  for (CachedBase c : read) cached_.push_back(c == CachedBase::Read);
  return true;
}

void GameClock::ReloadIfChanged() {
  if (Stamp() != loaded_) Load();
}

GameClockSnapshot GameClock::Now() const {
  GameClockSnapshot s;
  if (!orv_) return s;
  const TDateTime now = orv_->CurrentTime();
  for (int32_t i = 0; i < orv_->ServerCount; ++i) {
    // Servers beyond cached_ count as uncached and keep a default time.
    const bool cached = i < static_cast<int32_t>(cached_.size()) && cached_[i];
    s.servers.push_back({orv_->ServerName(i), cached,
                         cached ? TGameWeekTime::FromSeconds(orv_->GameSecondsOfWeek(i, now)) : TGameWeekTime{}});
  }
  s.chaosPhase = orv_->ChaosPhase(now);
  // Clamped so a boundary already passed shows 0, not a negative countdown.
  s.chaosSeconds = std::max<int64_t>(UnixSeconds(orv_->NextChaosBoundary(s.chaosPhase, now)) - UnixSeconds(now), 0);
  s.maintenance = orv_->MaintenanceState() != 0;
  return s;
}

int64_t GameClock::MsToNextChange() const {
  const TDateTime now = orv_ ? orv_->CurrentTime() : clock_.Now();
  const int64_t nowMs = ToMs(now);
  // Starts at the next real minute: 125300 ms gives 60000 - 5300 = 54700.
  int64_t soonest = 60000 - nowMs % 60000;
  for (int32_t i = 0; orv_ && i < orv_->ServerCount; ++i) {
    if (i >= static_cast<int32_t>(cached_.size()) || !cached_[i]) continue;
    // The next game minute: 3725 s into the week gives (62 + 1) * 60 = 3780; the modulo wraps the
    // week's last minute to 0.
    const int32_t next = (orv_->GameSecondsOfWeek(i, now) / 60 + 1) * 60 % kGameWeekSeconds;
    const TDateTime at = orv_->NextRealTime(i, TGameWeekTime::FromSeconds(next));
    soonest = std::min(soonest, ToMs(at) - nowMs);
  }
  return std::max<int64_t>(soonest, 0);
}

}  // namespace kw
