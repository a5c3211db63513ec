// Remote updates: a clock sends the base its player set by hand. The credentials in
// httpctrl.cfg are the same for every clock, so a report is limited per client address, per
// clock id (the <UPI> placeholder) and per user, refused from banned sources and during
// maintenance, and judged by the crowd rules before it changes what the clocks read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "server/http_listener.h"
#include "server/rate_limit.h"
#include "server/store.h"

namespace kw::server {

// A remote update whose query passed the checks.
struct RemoteUpdate {
  int server = 0;                         // publishing position (0-based)
  int weekday = 0, hour = 0, minute = 0;  // game time at the base instant
  int64_t realBaseMs = 0;                 // the base instant
};

// Reads a remote update from the request's query parameters (of a repeated name the first
// value counts) and checks it against now and the number of game servers. Empty when it
// passes, else why it is refused (a 400).
std::string ParseUpdateQuery(const std::multimap<std::string, std::string>& params, int64_t nowMs,
                             int serverCount, RemoteUpdate& update);

struct UpdateRules {
  CrowdRules crowd;
  // Requests per minute that reach the judging; more are answered 429.
  int perAddress = 6, perClock = 2, perUser = 120;
  int failedLoginsPer10Min = 5;  // per address; then 429 without looking at the password
  // Peers (a reverse proxy in front) whose X-Forwarded-For names the client; its last entry,
  // the one the proxy added, counts.
  std::vector<std::string> trustedProxies;
};

// Whether maintenance is announced at a local instant: the weekly regular maintenance or a
// temporary slot, as the clock decides it; inMaintenance false when none.
struct MaintenanceCheck {
  bool inMaintenance = false;
  int64_t endsMs = 0;
};
MaintenanceCheck MaintenanceAt(const Maintenance& m, int64_t localMs);

class RemoteUpdates {
 public:
  RemoteUpdates(Store& store, const Clock& clock, UpdateRules rules,
                std::function<void(const std::string&)> log);

  struct Answer {
    int status = 200;
    std::string body;  // only an accepted or held report has one: the clock's sign of success
    Headers headers;
    bool changed = false;  // the published base changed
  };
  Answer Handle(const HttpRequest& request);

  // The client's address: the peer, or behind a trusted proxy the address it names.
  std::string ClientAddress(const HttpRequest& request) const;

 private:
  Store& store_;
  const Clock& clock_;
  const UpdateRules rules_;
  std::function<void(const std::string&)> log_;
  RateLimiter byAddress_, byClock_, byUser_, failedLogins_;
};

}  // namespace kw::server
