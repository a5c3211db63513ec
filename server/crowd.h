// The crowd rules for remote updates. Every clock holds the same credentials, so one report
// proves little: a report that moves a server's game clock by more than the tolerance from
// its confirmed base waits until enough distinct clocks at distinct addresses report bases
// that agree with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace kw::server {

// A base as one source reported it.
struct SourcedBase {
  int64_t id = 0;
  BaseTime base;
  std::string clock, address;
};

// The game second of the week that a base gives at a local instant, as the clock computes it.
int GameSecondsAt(const BaseTime& base, int64_t atMs);
// How far apart two bases put the game clock at an instant, in game seconds (0..302400).
int GameDistance(const BaseTime& a, const BaseTime& b, int64_t atMs);

struct CrowdVerdict {
  enum Kind { kAccepted, kHeld, kPublished } kind = kHeld;
  int agreeing = 1;              // sources that agree, this one included
  std::vector<int64_t> helpers;  // the held reports that agreed with it
};

// Judges a report against the confirmed base (none: every report needs agreement) and the
// reports still held for the server (banned ones left out by the caller).
CrowdVerdict JudgeReport(const CrowdRules& rules, const SourcedBase& report, bool trusted,
                         const std::optional<BaseTime>& anchor,
                         const std::vector<SourcedBase>& held, int64_t nowMs);

}  // namespace kw::server
