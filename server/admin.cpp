/*
 * Runs one administrative command against the Store: RunAdmin checks the command name and its
 * positional arguments, parses them into numbers, times of day and instants, and calls the
 * matching Store method. Malformed arguments print the usage text and give exit code 2; a Store
 * refusal prints the command and its error and gives 1; success prints "cmd: done" and gives 0.
 * The read-only commands get-config, updates and bans print their output and return 0 directly.
 */
#include "server/admin.h"

#include <cstdio>
#include <ostream>

#include "clock/engine/u_orvtime.h"
#include "common/datetime.h"
#include "common/file_io.h"
#include "server/config_files.h"

namespace kw::server {
// The whole string must be consumed: "12" gives true, "12x" false; empty, non-numeric or
// out-of-int-range text throws inside std::stoi and gives false. Leading whitespace is skipped by
// stoi and so accepted.
bool ParseInt(const std::string& s, int& out) {
  try {
    size_t n = 0;
    out = std::stoi(s, &n);
    return n == s.size();
  } catch (...) {
    return false;
  }
}

namespace {

// "hh:mm:ss" as seconds of the day.
bool ParseTimeOfDay(const std::string& s, int& sec) {
  int h, m, x;
  char c1, c2;
  // Fields of one or two digits each; "07:30:05" gives 7*3600 + 30*60 + 5 = 27005.
  if (std::sscanf(s.c_str(), "%2d%c%2d%c%2d", &h, &c1, &m, &c2, &x) != 5 || c1 != ':' || c2 != ':' ||
      h < 0 || h > 23 || m < 0 || m > 59 || x < 0 || x > 59)
    return false;
  sec = h * 3600 + m * 60 + x;
  return true;
}

// "YYYY/MM/DD hh:mm:ss[.mmm]" as milliseconds on the local day count.
bool ParseInstant(const std::string& s, int64_t& ms) {
  std::string main = s;
  int milli = 0;
  // The part after the dot is read as a plain integer, so ".250" adds 250 ms but ".5" adds only 5.
  if (auto dot = s.find('.'); dot != std::string::npos) {
    if (!ParseInt(s.substr(dot + 1), milli) || milli < 0 || milli > 999) return false;
    main = s.substr(0, dot);
  }
  TDateTime t;
  if (!ParseIniDateTime(main, t)) return false;
  ms = ToMs(t) + milli;
  return true;
}

// The inverse of ParseInstant: the INI date and time followed by three-digit milliseconds.
std::string Instant(int64_t ms) {
  char b[8];
  std::snprintf(b, sizeof b, ".%03d", DecodeDateTime(FromMs(ms)).millisecond);
  return FormatIniDateTime(FromMs(ms)) + b;
}

// The maintenance with one change applied; false when the arguments do not make one.
bool ChangedMaintenance(Maintenance& m, const std::vector<std::string>& a) {
  int n;
  if (a.size() == 5 && a[0] == "regular") {
    if (!ParseInt(a[1], m.regularWeekday) || !ParseTimeOfDay(a[2], m.regularStartSec) ||
        !ParseTimeOfDay(a[3], m.regularEndSec))
      return false;
    m.regularTitle = a[4];
  } else if (a.size() == 6 && a[0] == "slot" && ParseInt(a[1], n) && n >= 1 && n <= 10) {
    TempMaintenance& s = m.slots[n - 1];
    TDateTime date;
    if (!ParseIniDateTime(a[2], date) || !ParseTimeOfDay(a[3], s.startSec) ||
        !ParseTimeOfDay(a[4], s.endSec))
      return false;
    s.set = true;
    // Only the day of the given date is kept; the times of day are stored separately as seconds.
    s.dateMs = ToMs(DateOf(date));
    s.title = a[5];
  } else if (a.size() == 2 && a[0] == "clear-slot" && ParseInt(a[1], n) && n >= 1 && n <= 10) {
    m.slots[n - 1] = {};
  } else if (a.size() == 4 && a[0] == "sntp" && ParseInt(a[3], m.sntpTimeoutMs)) {
    m.sntp1 = a[1];
    m.sntp2 = a[2];
  } else {
    return false;
  }
  return true;
}

void PrintReports(const std::vector<Report>& reports, std::ostream& out) {
  // Columns separated by two spaces; the instant is cut to 19 characters to drop the milliseconds,
  // empty fields print as "-" and the base minute is zero-padded, 9 and 5 giving 9:05.
  for (const Report& r : reports) {
    out << Instant(r.atMs).substr(0, 19) << "  " << (r.server.empty() ? "-" : r.server) << "  "
        << r.outcome << "  " << (r.user.empty() ? "-" : r.user) << "  " << r.address
        << "  clock " << (r.clock.empty() ? "-" : r.clock);
    if (r.hasBase)
      out << "  base " << Instant(r.base.realBaseMs) << " " << TOrvTime::WeekdayName(r.base.weekday)
          << " " << r.base.hour << ":" << (r.base.minute < 10 ? "0" : "") << r.base.minute;
    if (!r.reason.empty()) out << "  (" << r.reason << ")";
    out << "\n";
  }
}

}  // namespace

int RunAdmin(Store& store, const Clock& clock, const std::string& cmd,
             const std::vector<std::string>& a, const std::map<std::string, std::string>& flags,
             std::ostream& out, std::ostream& err) {
  std::string error;
  bool ok = false;
  // Every malformed-argument path returns through this, giving exit code 2.
  auto usage = [&] { err << kUsage; return 2; };
  auto flag = [&](const char* name) {
    return flags.contains(name) ? flags.at(name) : std::string();
  };
  // Taken once so every store call of this run records the same time.
  const int64_t nowMs = ToMs(clock.Now());
  if (cmd == "init") {
    ok = true;
  } else if (cmd == "add-server") {
    if (a.size() != 2) return usage();
    ok = store.AddServer(a[0], a[1], &error);
  } else if (cmd == "rename-server") {
    if (a.size() != 2) return usage();
    ok = store.RenameServer(a[0], a[1], &error);
  } else if (cmd == "set-base") {
    int64_t baseMs;
    int w, h, m;
    if (a.size() != 5 || !ParseInstant(a[1], baseMs) || !ParseInt(a[2], w) || !ParseInt(a[3], h) ||
        !ParseInt(a[4], m))
      return usage();
    ok = store.SetBase(a[0], baseMs, w, h, m, nowMs, &error);
  } else if (cmd == "set-status") {
    int s, c3 = 0, c4 = 0;
    if ((a.size() != 2 && a.size() != 4) || !ParseInt(a[1], s) ||
        (a.size() == 4 && (!ParseInt(a[2], c3) || !ParseInt(a[3], c4))))
      return usage();
    ok = store.SetStatus(a[0], s, c3, c4, &error);
  } else if (cmd == "set-maintenance") {
    Maintenance m = store.GetMaintenance();
    if (!ChangedMaintenance(m, a)) return usage();
    ok = store.SetMaintenance(m, &error);
  } else if (cmd == "publish-version") {
    LatestVersion v;
    TDateTime date;
    if (a.size() < 3 || a.size() > 4 ||
        std::sscanf(a[0].c_str(), "%d.%d.%d.%d", &v.v[0], &v.v[1], &v.v[2], &v.v[3]) != 4 ||
        !ParseIniDateTime(a[1], date))
      return usage();
    const DateTimeParts p = DecodeDateTime(date);
    v.year = p.year;
    v.month = p.month;
    v.day = p.day;
    v.url = a[2];
    if (a.size() == 4) v.installer = a[3];
    ok = store.PublishVersion(v, &error);
  } else if (cmd == "add-user") {
    if (a.size() != 2) return usage();
    ok = store.AddUser(a[0], a[1], &error, flags.contains("trusted"));
  } else if (cmd == "set-config") {
    if (a.size() != 2) return usage();
    std::string bytes;
    if (!ReadWholeFile(a[1], bytes)) {
      error = a[1] + ": cannot read";
    } else if (error = CheckConfigFile(a[0], bytes); error.empty()) {
      ok = store.SetConfigFile(a[0], bytes, &error);
    }
  } else if (cmd == "get-config") {
    if (a.size() != 1 || !IsConfigName(a[0])) return usage();
    const OperatorFiles files = ReadOperatorFiles(store);
    const std::optional<std::string>* stored[] = {&files.httpCtrl, &files.urlList, &files.mrList};
    // IsConfigName has already passed, so anything other than httpctrl or urllist is the third
    // file, mrlist.
    const int i = a[0] == "httpctrl" ? 0 : a[0] == "urllist" ? 1 : 2;
    // --served prints what the server would hand out, built from the stored files and the server
    // list, with the base URL and update credentials taken from flags.
    if (flags.contains("served")) {
      PublishOptions o;
      o.baseUrl = flags.contains("base-url") ? flag("base-url") : "http://127.0.0.1:8080";
      o.updateUser = flag("update-user");
      o.updatePass = flag("update-pass");
      const ConfigSet set = MakeConfigSet(store.Servers(), o, files);
      const std::string* served[] = {&set.httpCtrl, &set.urlList, &set.mrList};
      out << *served[i];
      return 0;
    }
    // Without --served, a file never stored gives exit code 1 rather than an empty output.
    if (!*stored[i])
      return err << a[0] << ".cfg: none stored; orvclockd serves its own (see --served)\n", 1;
    out << **stored[i];
    return 0;
  } else if (cmd == "updates") {
    // At most 50 reports unless --limit, which must parse and be at least 1; --server is passed to
    // Reports, empty when not given.
    int limit = 50;
    if (!a.empty() || (flags.contains("limit") && (!ParseInt(flag("limit"), limit) || limit < 1)))
      return usage();
    PrintReports(store.Reports(flag("server"), limit), out);
    return 0;
  } else if (cmd == "revert") {
    if (a.size() != 1) return usage();
    ok = store.Revert(a[0], nowMs, &error);
  } else if (cmd == "ban") {
    if (a.size() != 1) return usage();
    ok = store.Ban(a[0], nowMs, &error);
  } else if (cmd == "unban") {
    if (a.size() != 1) return usage();
    ok = store.Unban(a[0], &error);
  } else if (cmd == "bans") {
    for (const auto& b : store.Bans()) out << b << "\n";
    return 0;
  } else {
    return usage();
  }
  // Store refusal: the command name and its error on err and exit code 1.
  if (!ok) return err << cmd << ": " << error << "\n", 1;
  out << cmd << ": done\n";
  return 0;
}

}  // namespace kw::server
