// What orvtime reads: the clock's httpctrl.cfg and the time bases and PC clock correction that
// kronwel.ini caches, turned into every server's game time by the engine. Nothing is written
// and the network is never asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clock/engine/u_orvtime.h"

namespace kw {

class LogSink;

struct ServerTime {
  std::string name;
  bool cached = false;  // kronwel.ini holds a time base for the server
  TGameWeekTime time;
};

struct GameClockSnapshot {
  std::vector<ServerTime> servers;
  int32_t chaosPhase = 0;    // 0 none, 1 gate open, 2 torrent released, 3 battle
  int64_t chaosSeconds = 0;  // to the next chaos boundary
  bool maintenance = false;  // the weekly maintenance (temporary ones are known only online)
};

class GameClock {
 public:
  // folder: the program folder; warnings about the files go to log.
  GameClock(std::string folder, const Clock& clock, LogSink& log);

  // Reads httpctrl.cfg and kronwel.ini; false when there is no httpctrl.cfg.
  bool Load();
  // Reads them again when either changed since (a clock that closed and cached new bases).
  void ReloadIfChanged();

  GameClockSnapshot Now() const;
  // Real milliseconds until the next server with a base shows its next game minute, or until
  // the next whole real minute (the chaos countdown) when that comes first.
  int64_t MsToNextChange() const;

 private:
  std::filesystem::file_time_type Stamp() const;

  std::string folder_;
  const Clock& clock_;
  LogSink& log_;
  std::unique_ptr<TOrvTime> orv_;
  std::vector<bool> cached_;
  std::filesystem::file_time_type loaded_{};
};

}  // namespace kw
