// The store's remote-update side: reports judged by the crowd rules, the bases before each
// change for revert, and banned sources.
#include "server/crowd.h"
#include "server/store.h"
#include "server/store_sql.h"

namespace kw::server {
namespace {

// The column order must match the indexes in ReadReport. The server name comes through the LEFT
// JOIN and becomes empty when server_id is NULL.
constexpr const char* kReportColumns =
    "r.id, r.at_ms, r.user, r.address, r.clock, COALESCE(s.name, ''), r.has_base, "
    "r.real_base_ms, r.weekday, r.hour, r.minute, r.outcome, r.reason, r.query";

Report ReadReport(const Stmt& q) {
  Report r;
  r.id = q.Int(0);
  r.atMs = q.Int(1);
  r.user = q.Text(2);
  r.address = q.Text(3);
  r.clock = q.Text(4);
  r.server = q.Text(5);
  r.hasBase = q.Int(6) != 0;
  r.base = {q.Int(7), static_cast<int>(q.Int(8)), static_cast<int>(q.Int(9)),
            static_cast<int>(q.Int(10))};
  r.outcome = q.Text(11);
  r.reason = q.Text(12);
  r.query = q.Text(13);
  return r;
}

}  // namespace

void Store::InsertReport(const Report& r, int64_t serverId) {
  Stmt s(db_, "INSERT INTO report(at_ms, user, address, clock, server_id, has_base, "
              "real_base_ms, weekday, hour, minute, outcome, reason, query) "
              "VALUES(?, ?, ?, ?, NULLIF(?, 0), ?, ?, ?, ?, ?, ?, ?, ?)");
  s.Bind(1, r.atMs).Bind(2, r.user).Bind(3, r.address).Bind(4, r.clock).Bind(5, serverId)
      .Bind(6, r.hasBase ? 1 : 0).Bind(7, r.base.realBaseMs).Bind(8, r.base.weekday)
      .Bind(9, r.base.hour).Bind(10, r.base.minute).Bind(11, r.outcome).Bind(12, r.reason)
      .Bind(13, r.query);
  s.Step();
}

void Store::AddRefused(const Report& report) {
  std::string error;
  // A named server that does not exist resolves to id 0 and is stored without server_id. The error
  // goes to a local string, since the method returns nothing.
  InTransaction([&] {
    Report r = report;
    r.outcome = "refused";
    InsertReport(r, r.server.empty() ? 0 : ServerIdNamed(r.server));
    return true;
  }, &error);
}

Verdict Store::Judge(Report& report, int serverIndex, bool trusted, const CrowdRules& rules,
                     int64_t nowMs) {
  Verdict verdict;
  std::string error;
  // Reading the server and its held reports, marking helpers, changing the base and recording the
  // report all happen in one transaction. The held reports counted are therefore the same ones
  // marked agreed.
  const bool ok = InTransaction([&] {
    const int64_t id = ServerIdAt(serverIndex);
    // An unknown position is still recorded, as refused with no server_id, and the transaction
    // commits.
    if (!id) {
      report.outcome = verdict.outcome = "refused";
      report.reason = verdict.reason = "unknown server";
      InsertReport(report, 0);
      return true;
    }
    Stmt srv(db_, "SELECT name, has_anchor, anchor_base_ms, anchor_weekday, anchor_hour, "
                  "anchor_minute FROM game_server WHERE id = ?");
    srv.Bind(1, id);
    if (srv.Step() != SQLITE_ROW) return false;
    report.server = srv.Text(0);
    std::optional<BaseTime> anchor;
    if (srv.Int(1))
      anchor = BaseTime{srv.Int(2), static_cast<int>(srv.Int(3)), static_cast<int>(srv.Int(4)),
                        static_cast<int>(srv.Int(5))};
    // Held reports of the last window from sources that are not banned.
    std::vector<SourcedBase> held;
    // Only held reports at or after nowMs - windowMs count: with the one-hour default and nowMs
    // 7200000, that is from 3600000 on. A ban on either the clock or the address leaves a report
    // out.
    Stmt h(db_, "SELECT id, real_base_ms, weekday, hour, minute, clock, address FROM report "
                "WHERE server_id = ? AND outcome = 'held' AND at_ms >= ? AND clock NOT IN "
                "(SELECT source FROM ban) AND address NOT IN (SELECT source FROM ban)");
    h.Bind(1, id).Bind(2, nowMs - rules.windowMs);
    while (h.Step() == SQLITE_ROW)
      held.push_back({h.Int(0),
                      {h.Int(1), static_cast<int>(h.Int(2)), static_cast<int>(h.Int(3)),
                       static_cast<int>(h.Int(4))},
                      h.Text(5),
                      h.Text(6)});
    // The new report goes in with id 0, since it has no row yet.
    const CrowdVerdict v =
        JudgeReport(rules, {0, report.base, report.clock, report.address}, trusted, anchor, held,
                    nowMs);
    switch (v.kind) {
      case CrowdVerdict::kAccepted:
        verdict.outcome = "accepted";
        verdict.reason = "within the tolerance of the confirmed base";
        break;
      case CrowdVerdict::kPublished:
        verdict.outcome = "published";
        verdict.reason = trusted ? "trusted user"
                                 : std::to_string(v.agreeing) + " clocks agree";
        break;
      case CrowdVerdict::kHeld:
        verdict.outcome = "held";
        // The missing count is rules.agreeing minus v.agreeing; with the defaults and one agreeing
        // clock, that is 2 - 1 = 1 more.
        verdict.reason = (anchor ? std::string("moves the game clock beyond the tolerance")
                                 : std::string("no confirmed base yet")) +
                         "; waiting for " + std::to_string(rules.agreeing - v.agreeing) +
                         " more agreeing clock(s)";
        break;
    }
    // Held reports that helped publish become agreed, so later judgements no longer count them as
    // held.
    for (int64_t helper : v.helpers) {
      Stmt up(db_, "UPDATE report SET outcome = 'agreed' WHERE id = ?");
      up.Bind(1, helper);
      if (up.Step() != SQLITE_DONE) return false;
    }
    // Accepted and published reports both change the base. Only a published one is confirmed and
    // so moves the anchor; an accepted one leaves the anchor as it was.
    verdict.changed = v.kind != CrowdVerdict::kHeld;
    if (verdict.changed &&
        !ChangeBase(id, report.base, nowMs, v.kind == CrowdVerdict::kPublished, nowMs))
      return false;
    report.outcome = verdict.outcome;
    report.reason = verdict.reason;
    // The report is inserted last, once its outcome and reason are known.
    InsertReport(report, id);
    return true;
  }, &error);
  // A database failure becomes a refused verdict that carries the message.
  if (!ok) return {"refused", "database: " + error, false};
  return verdict;
}

std::vector<Report> Store::Reports(const std::string& server, int limit) {
  std::lock_guard lock(mutex_);
  std::vector<Report> out;
  // When ?1 is '', the name filter is off; otherwise lower(?1) is matched against name_key.
  // Reports whose server_id is NULL appear only in the unfiltered list. The newest come first, by
  // id.
  Stmt q(db_, (std::string("SELECT ") + kReportColumns +
               " FROM report r LEFT JOIN game_server s ON s.id = r.server_id "
               "WHERE ?1 = '' OR s.name_key = lower(?1) ORDER BY r.id DESC LIMIT ?2")
                  .c_str());
  q.Bind(1, server).Bind(2, limit);
  while (q.Step() == SQLITE_ROW) out.push_back(ReadReport(q));
  return out;
}

int Store::CountReports(const std::string& outcome) {
  std::lock_guard lock(mutex_);
  // An empty outcome counts every report.
  Stmt q(db_, "SELECT COUNT(*) FROM report WHERE ?1 = '' OR outcome = ?1");
  q.Bind(1, outcome);
  return q.Step() == SQLITE_ROW ? static_cast<int>(q.Int(0)) : 0;
}

int Store::CountChangingReports(const std::string& user) {
  std::lock_guard lock(mutex_);
  Stmt q(db_, "SELECT COUNT(*) FROM report WHERE user = ? AND outcome IN ('accepted', 'published')");
  q.Bind(1, user);
  return q.Step() == SQLITE_ROW ? static_cast<int>(q.Int(0)) : 0;
}

bool Store::Revert(const std::string& name, int64_t nowMs, std::string* error) {
  return InTransaction([&] {
    const int64_t id = ServerIdNamed(name);
    if (!id) return *error = "no server named \"" + name + "\"", false;
    // Takes the newest history row of the server. Revert writes no new history row, so a later
    // revert cannot undo it.
    Stmt last(db_, "SELECT id, has_base, real_base_ms, weekday, hour, minute, real_last_ms "
                   "FROM base_history WHERE server_id = ? ORDER BY id DESC LIMIT 1");
    last.Bind(1, id);
    if (last.Step() != SQLITE_ROW) return *error = "no earlier base of \"" + name + "\"", false;
    // The base before becomes the confirmed one; the history entry is used up, so a second
    // revert goes one step further back.
    Stmt up(db_, "UPDATE game_server SET has_base = ?1, real_base_ms = ?2, weekday = ?3, "
                 "hour = ?4, minute = ?5, real_last_ms = ?6, has_anchor = ?1, "
                 "anchor_base_ms = ?2, anchor_weekday = ?3, anchor_hour = ?4, "
                 "anchor_minute = ?5 WHERE id = ?7");
    up.Bind(1, last.Int(1)).Bind(2, last.Int(2)).Bind(3, last.Int(3)).Bind(4, last.Int(4))
        .Bind(5, last.Int(5)).Bind(6, last.Int(1) ? nowMs : last.Int(6)).Bind(7, id);
    Stmt drop(db_, "DELETE FROM base_history WHERE id = ?");
    drop.Bind(1, last.Int(0));
    return (up.Step() == SQLITE_DONE && drop.Step() == SQLITE_DONE) ||
           (*error = sqlite3_errmsg(db_), false);
  }, error);
}

bool Store::Ban(const std::string& source, int64_t nowMs, std::string* error) {
  // A source may be an address or a clock id; both share one column. Banning again only refreshes
  // at_ms.
  if (source.empty() || source.size() > 128) return *error = "a source is 1..128 characters", false;
  return InTransaction([&] {
    Stmt s(db_, "INSERT OR REPLACE INTO ban(source, at_ms) VALUES(?, ?)");
    s.Bind(1, source).Bind(2, nowMs);
    return s.Step() == SQLITE_DONE || (*error = sqlite3_errmsg(db_), false);
  }, error);
}

bool Store::Unban(const std::string& source, std::string* error) {
  return InTransaction([&] {
    Stmt s(db_, "DELETE FROM ban WHERE source = ?");
    s.Bind(1, source);
    if (s.Step() != SQLITE_DONE) return *error = sqlite3_errmsg(db_), false;
    // Removing a source that is not banned is refused with a message.
    return sqlite3_changes(db_) == 1 || (*error = "\"" + source + "\" is not banned", false);
  }, error);
}

bool Store::IsBanned(const std::string& address, const std::string& clock) {
  std::lock_guard lock(mutex_);
  // A row matching either the address or the clock marks the request as banned.
  Stmt q(db_, "SELECT 1 FROM ban WHERE source IN (?, ?)");
  q.Bind(1, address).Bind(2, clock);
  return q.Step() == SQLITE_ROW;
}

std::vector<std::string> Store::Bans() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  Stmt q(db_, "SELECT source FROM ban ORDER BY source");
  while (q.Step() == SQLITE_ROW) out.push_back(q.Text(0));
  return out;
}

}  // namespace kw::server
