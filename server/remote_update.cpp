/*
 * Checks remote updates from clocks and passes the ones that qualify to the store. Handle runs a
 * fixed order of steps: Basic credentials guarded by a per-address failed-login limiter, the ban
 * check, three rate limiters, the clock id, the query through ParseUpdateQuery, maintenance
 * through MaintenanceAt, and finally the store's Judge. Most refusals are recorded with
 * AddRefused; some are skipped so that floods and missing credentials leave no entry. The four
 * RateLimiters are the shared state: three count per minute and the failed-login one per ten
 * minutes.
 */
#include "server/remote_update.h"

#include <algorithm>
#include <charconv>

#include "common/datetime.h"

namespace kw::server {
namespace {

constexpr int64_t kMinute = 60000;

// A whole decimal number, nothing else.
bool ParseInt(const std::string& s, int& out) {
  // Nine digits always fit in an int, so from_chars cannot overflow. A leading "+" or blank fails,
  // while "-5" parses and is left to the range checks.
  if (s.empty() || s.size() > 9) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string First(const std::multimap<std::string, std::string>& params, const char* name) {
  // A multimap keeps equal keys in insertion order, so lower_bound finds the first one. A missing
  // name gives "", which ValidClockId rejects.
  const auto it = params.lower_bound(name);
  return it != params.end() && it->first == name ? it->second : std::string();
}

// A clock id as the clock writes it: letters, digits and a few marks, at most 64.
bool ValidClockId(const std::string& id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    // Casting to unsigned char keeps bytes above 127 valid input for isalnum.
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

std::string Trim(std::string s) {
  // An all-blank string ends up empty: find_last_not_of then gives npos, and npos + 1 wraps to 0.
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t") + 1);
  return s;
}

}  // namespace

std::string ParseUpdateQuery(const std::multimap<std::string, std::string>& params, int64_t nowMs,
                             int serverCount, RemoteUpdate& update) {
  int v[11];
  const char* names[11] = {"sv", "mw", "mh", "mn", "ry", "rm", "rd", "rh", "rn", "rs", "rms"};
  for (int i = 0; i < 11; ++i) {
    const auto it = params.lower_bound(names[i]);  // the first of equal names
    // Either all eleven fields are parsed into v or the function returns, so v is never read
    // uninitialised.
    if (it == params.end() || it->first != names[i] || !ParseInt(it->second, v[i]))
      return std::string("missing or not a number: ") + names[i];
  }
  const auto [sv, mw, mh, mn, ry, rm, rd, rh, rn, rs, rms] =
      std::tuple{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
  if (mw < 0 || mw > 6 || mh < 0 || mh > 23 || mn < 0 || mn > 59) return "game time out of range";
  TDateTime base;
  // rms is range-checked here; TryEncodeDateTime rejects dates that do not exist, such as the 30th
  // of February.
  if (rms < 0 || rms > 999 || !TryEncodeDateTime({ry, rm, rd, rh, rn, rs, rms}, base))
    return "real date-time does not exist";
  // A base instant must lie in the last week and not in the future (a minute of slack for
  // clocks that run a little ahead).
  const int64_t baseMs = ToMs(base);
  // For example, a base 59 s after now is accepted, while one 61 s ahead or eight days back is
  // refused.
  if (baseMs > nowMs + kMinute || baseMs < nowMs - 7 * kMsPerDay) return "real base out of range";
  // This bound keeps update.server a valid index into the server list that Handle passes in.
  if (sv < 0 || sv >= serverCount) return "unknown server";
  update = {sv, mw, mh, mn, baseMs};
  return {};
}

// A window matches from its start up to, but not including, its end. When several windows match,
// endsMs is the latest of their ends: with the regular window ending at 12:00 and an overlapping
// slot ending at 13:00, the result ends at 13:00.
MaintenanceCheck MaintenanceAt(const Maintenance& m, int64_t localMs) {
  MaintenanceCheck c;
  const TDateTime t = FromMs(localMs);
  const int64_t day = ToMs(DateOf(t)), ofDay = MsOfDay(t);
  if (DayOfWeek(t) == m.regularWeekday && ofDay >= m.regularStartSec * 1000LL &&
      ofDay < m.regularEndSec * 1000LL)
    c = {true, day + m.regularEndSec * 1000LL};
  for (const auto& s : m.slots)
    if (s.set && localMs >= s.dateMs + s.startSec * 1000LL && localMs < s.dateMs + s.endSec * 1000LL)
      c = {true, std::max<int64_t>(c.endsMs, s.dateMs + s.endSec * 1000LL)};
  return c;
}

RemoteUpdates::RemoteUpdates(Store& store, const Clock& clock, UpdateRules rules,
                             std::function<void(const std::string&)> log)
    : store_(store), clock_(clock), rules_(std::move(rules)), log_(std::move(log)),
      byAddress_(rules_.perAddress, kMinute), byClock_(rules_.perClock, kMinute),
      byUser_(rules_.perUser, kMinute), failedLogins_(rules_.failedLoginsPer10Min, 10 * kMinute) {}

std::string RemoteUpdates::ClientAddress(const HttpRequest& request) const {
  if (std::find(rules_.trustedProxies.begin(), rules_.trustedProxies.end(), request.peer) ==
      rules_.trustedProxies.end())
    return request.peer;
  const std::string forwarded = request.Header("X-Forwarded-For");
  const std::string last = Trim(forwarded.substr(forwarded.rfind(',') + 1));
  return last.empty() ? request.peer : last;
}

RemoteUpdates::Answer RemoteUpdates::Handle(const HttpRequest& request) {
  const int64_t nowMs = ToMs(clock_.Now());
  Report report;
  report.atMs = nowMs;
  report.address = ClientAddress(request);
  const size_t q = request.target.find('?');
  report.query = q == std::string_view::npos ? "" : std::string(request.target.substr(q + 1));
  auto refuse = [&](int status, const std::string& reason, bool record = true) {
    report.reason = reason;
    if (record) store_.AddRefused(report);
    return Answer{status, "", {}, false};
  };

  std::string password;
  // A request without credentials gets the challenge without being recorded.
  if (!request.BasicAuth(report.user, password) || report.user.empty()) {
    Answer a{401, "", {{"WWW-Authenticate", "Basic realm=\"orvclockd\""}}, false};
    return a;
  }
  // Checked before the password, so a blocked address cannot test any more passwords; these
  // refusals are not recorded.
  if (failedLogins_.Full(report.address, nowMs))
    return refuse(429, "too many failed logins", false);
  if (!store_.CheckUser(report.user, password)) {
    // Each failure is counted here. Full then tells whether this failure reached the limit; with
    // the default of 5, the fifth failure blocks the address.
    failedLogins_.Allow(report.address, nowMs);
    const bool blocked = failedLogins_.Full(report.address, nowMs);
    if (log_)
      log_("update: failed login as \"" + report.user + "\" from " + report.address +
           (blocked ? "; further logins from there are refused for ten minutes" : ""));
    Answer a = refuse(401, blocked ? "bad credentials; address blocked" : "bad credentials");
    a.headers = {{"WWW-Authenticate", "Basic realm=\"orvclockd\""}};
    return a;
  }

  const auto params = request.Query();
  report.clock = First(params, "upi");
  if (store_.IsBanned(report.address, report.clock)) return refuse(403, "banned source");
  // The limiters are tried in order: a refusal stops before the later ones count anything, but an
  // earlier limiter has already counted the event. Only the first refusal of a run is recorded.
  for (auto [limiter, key, what] :
       {std::tuple{&byAddress_, report.address, "address"},
        std::tuple{&byClock_, report.clock, "clock"}, std::tuple{&byUser_, report.user, "user"}}) {
    bool first = false;
    if (!limiter->Allow(key, nowMs, &first))
      return refuse(429, std::string("rate limit per ") + what, first);
  }
  // This comes after the limits, so a missing upi is still counted by byClock_ under the empty
  // key.
  if (!ValidClockId(report.clock)) return refuse(400, "missing or malformed clock id (upi)");

  const auto servers = store_.Servers();
  RemoteUpdate update;
  if (std::string why = ParseUpdateQuery(params, nowMs, static_cast<int>(servers.size()), update);
      !why.empty())
    return refuse(400, why);
  // update.server is already known to lie within servers by ParseUpdateQuery's check.
  report.server = servers[update.server].name;
  report.hasBase = true;
  report.base = {update.realBaseMs, update.weekday, update.hour, update.minute};

  // The game clock does not run during maintenance: neither now nor at the reported instant.
  const Maintenance m = store_.GetMaintenance();
  const MaintenanceCheck now = MaintenanceAt(m, nowMs), then = MaintenanceAt(m, update.realBaseMs);
  if (now.inMaintenance || then.inMaintenance) {
    Answer a = refuse(503, "maintenance");
    if (now.inMaintenance)
      a.headers = {{"Retry-After", std::to_string((now.endsMs - nowMs + 999) / 1000)}};
    return a;
  }

  const Verdict v = store_.Judge(report, update.server, store_.IsTrusted(report.user),
                                 rules_.crowd, nowMs);
  // A refusal by Judge is logged rather than recorded with AddRefused, and the clock gets a 500
  // with no body.
  if (v.outcome == "refused") {
    if (log_) log_("update: " + v.reason);
    return {500, "", {}, false};
  }
  // The clock takes any body as success: a held report was received, and the player's own
  // clock already runs on the base it sent.
  return {200, v.outcome == "held" ? "HELD\r\n" : "OK\r\n", {}, v.changed};
}

}  // namespace kw::server
