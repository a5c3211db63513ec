// The engine's requests to the clock server and the SNTP servers, and what it keeps of the
// answers. Each request uses a fresh HTTP handle, the user agent "AgentName ProgramVersion" and
// the proxy of the settings (the status file always goes direct).
#include <algorithm>
#include <cmath>

#include "clock/engine/u_orvpages.h"
#include "clock/engine/u_orvtime.h"
#include "common/cp932.h"
#include "common/log_sink.h"
#include "common/sntp_client.h"
#include "common/tick_path.h"

namespace kw {
namespace {

// Read time-out for the sync, maintenance and remote-update pages.
constexpr int kPageTimeoutMs = 5000;
// Read time-out for the status file and the version file.
constexpr int kSmallFileTimeoutMs = 1000;

// Only the bytes A..Z change, so the bytes of CP932 or UTF-8 multi-byte characters stay as they
// are.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Gives the text logged for a response that was not usable. Status 0 means no HTTP answer arrived,
// so the transport error is shown. A 200 answer that still was not usable is reported as an empty
// page.
std::string Describe(const HttpResponse& r) {
  if (r.status == 0) return r.error;
  if (r.status != 200) return "HTTP " + std::to_string(r.status);
  return "an empty page";
}

}  // namespace

std::string DefaultStatusURL(const std::string& syncUrl) {
  if (syncUrl.empty()) return {};
  const size_t scheme = syncUrl.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t query = syncUrl.find_first_of("?#", hostStart);
  const std::string path = syncUrl.substr(0, query);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < hostStart) return path + "/status.txt";
  return path.substr(0, slash + 1) + "status.txt";
}

void TOrvTime::Log(const std::string& line) const {
  if (log_) log_->WriteLog(line);
}

// Builds a new request on each call. The proxy is taken from the settings only when useProxy is
// set. Basic authentication is sent only when auth enables it.
HttpResponse TOrvTime::Get(const std::string& url, int timeoutMs, bool useProxy,
                           const std::string& referer, const THttpAuth& auth) const {
  HttpRequest request;
  request.url = url;
  request.readTimeoutMs = timeoutMs;
  if (useProxy)
    request.proxy = ProxyFromSettings(Proxy, log_);
  request.userAgent = AgentName + " " + ProgramVersion;
  request.referer = referer;
  request.basicAuth = auth.HttpAuthEnabled;
  request.username = auth.HttpUsername;
  request.password = auth.HttpPassword;
  return HttpGet(request);
}

std::string TOrvTime::StripTags(std::string_view page) { return StripPageTags(page); }

// Tries index 0 and then index 1, stopping at the first usable page. An empty address is skipped.
// The page is reset on each pass, so a failed primary response is never applied. source ends as
// the 1-based number of the last address tried, so ApplySyncPage can report primary or secondary.
int32_t TOrvTime::SyncGameClock() {
  HttpResponse page;
  int32_t source = 0;
  for (int32_t n = 0; n < 2 && !page.Usable(); ++n) {
    page = {};
    if (SyncURL[n].empty()) continue;
    source = n + 1;
    page = Get(SyncURL[n], kPageTimeoutMs, true, RefererEmu[n], HttpAuth[n]);
    if (!page.Usable()) Log(">Sync page " + std::to_string(n + 1) + ": " + Describe(page) + "\r");
  }
  // No usable page: the time bases are not touched.
  if (!page.Usable()) return 9;
  std::string error;
  const int32_t code = ApplySyncPage(page.body, source, &error);
  if (code == 9) Log(">Sync page " + std::to_string(source) + " ignored: " + error + "\r");
  return code;
}

// The return code comes from the last server in the table. A server whose RealLast differs from
// before gives source + 1, otherwise source - 1. For source 1 that is 2 or 0, and for source 2 it
// is 3 or 1. A server whose marker is missing sets the code to 0.
int32_t TOrvTime::ApplySyncPage(std::string_view body, int32_t source, std::string* error) {
  const std::string text = StripTags(body);
  const auto lines = SplitPageLines(text);
  // Offsets may be negative, so the sum is checked in int64 against both ends of the page.
  const auto lineAt = [&](size_t header, int32_t offset, std::string_view& line) {
    const auto at = static_cast<int64_t>(header) + offset;
    if (at < 0 || at >= static_cast<int64_t>(lines.size())) return false;
    line = lines[static_cast<size_t>(at)];
    return true;
  };
  // Parse into a copy: only a page that is good for every server replaces the bases.
  std::vector<TOrvTimeSystem> servers = Servers;
  int32_t code = 0;
  for (TOrvTimeSystem& s : servers) {
    std::string marker;
    // The page lines are CP932 bytes, so the UTF-8 marker must be converted before byte
    // comparison.
    Utf8ToCp932(s.HeadMarker, marker);
    size_t header = lines.size();
    // Searches from the bottom, so when a marker appears more than once, its last occurrence is
    // the header.
    for (size_t k = lines.size(); k-- > 0;)
      if (lines[k].starts_with(marker)) {
        header = k;
        break;
      }
    // The server is missing from the page. Its base is cleared to "no base" in the copy, and the
    // other servers still apply.
    if (header == lines.size()) {
      s.RealBase = s.RealLast = 0;
      s.GameBase = {};
      code = 0;
      continue;
    }
    std::string_view last, base, game;
    if (!lineAt(header, RealLastOffset, last) || !lineAt(header, RealBaseOffset, base) ||
        !lineAt(header, OrvBaseOffset, game)) {
      if (error) *error = s.ServerName + ": a field lies past the last line";
      return 9;
    }
    // RealLast is parsed in place, so the old value is kept for the change test below.
    const TDateTime oldLast = s.RealLast;
    if (!TryParseRealLast(last, s.RealLast) || !TryParseRealBase(base, s.RealBase)) {
      if (error) *error = s.ServerName + ": a date-time that does not exist";
      return 9;
    }
    s.GameBase = ParseGameBase(game);
    code = s.RealLast != oldLast ? source + 1 : source - 1;
  }
  Servers = std::move(servers);
  return code;
}

std::string TOrvTime::SntpServer(int32_t i) const {
  return i == 1 || i == 2 ? SntpServers[i - 1] : std::string();
}

// The first configured server that answers wins. The offset is the SNTP time minus the PC clock,
// so CurrentTime afterwards reads the SNTP time. An answer of time 0 counts as no answer.
bool TOrvTime::CheckPcClock() {
  for (int32_t i = 1; i <= 2; ++i) {
    const std::string server = SntpServer(i);
    if (server.empty()) continue;
    const SntpAnswer answer = SntpQuery(server, SntpTimeout, clock_);
    if (!answer.ok || answer.time == 0) {
      Log(">SNTP " + server + ": " + answer.error + "\r");
      continue;
    }
    TimeAdjustOffset = answer.time - clock_.Now();
    return true;
  }
  return false;
}

// Uses the primary address's referer and authentication. Every field is replaced only after the
// whole page parsed, so a bad page changes nothing.
bool TOrvTime::FetchMaintenanceInfo() {
  if (RemoteOption.empty()) return false;
  const HttpResponse page = Get(RemoteOption, kPageTimeoutMs, true, RefererEmu[0], HttpAuth[0]);
  if (!page.Usable()) {
    Log(">Maintenance page: " + Describe(page) + "\r");
    return false;
  }
  TMaintenanceInfo m;
  std::string error;
  if (!ParseMaintenancePage(StripTags(page.body), m, error)) {
    Log(">Maintenance page ignored: " + error + "\r");
    return false;
  }
  RegularMaintWeekday = m.RegularMaintWeekday;
  RegularMaintStart = m.RegularMaintStart;
  RegularMaintEnd = m.RegularMaintEnd;
  RegularMaintTitle = m.RegularMaintTitle;
  TempMaintStart = m.TempMaintStart;
  TempMaintEnd = m.TempMaintEnd;
  TempMaintTitle = m.TempMaintTitle;
  SntpServers = m.SntpServers;
  SntpTimeout = m.SntpTimeout;
  return true;
}

// The regular window is tested on RegularMaintWeekday against the time of day. Each temporary
// window is then tested as half-open [start, end). A later index overrides both the regular window
// and earlier temporary windows. An unset window has start = end = 0 and so never matches.
KW_TICK_PATH int32_t TOrvTime::MaintenanceState() const {
  const TDateTime now = CurrentTime();
  const int64_t nowMs = ToMs(now);
  const int64_t timeOfDay = MsOfDay(now);
  const auto dayMs = [](TDateTime t) { return std::llround(t * kMsPerDay); };
  int32_t state = DayOfWeek(now) == RegularMaintWeekday && timeOfDay >= dayMs(RegularMaintStart) &&
                          timeOfDay < dayMs(RegularMaintEnd)
                      ? -1
                      : 0;
  for (int32_t i = 0; i < 10; ++i)
    if (ToMs(TempMaintStart[i]) <= nowMs && nowMs < ToMs(TempMaintEnd[i])) state = i + 1;
  return state;
}

// Starts from the next midnight, which is when the weekday changes. It then keeps the earliest
// candidate strictly after nowMs. Example: at 09:00 with the regular start at 10:00, the result is
// 10:00 today. The regular start and end are offered on every day, whatever the weekday.
KW_TICK_PATH int64_t TOrvTime::NextMaintenanceChangeMs(int64_t nowMs) const {
  const int64_t dayStart = nowMs - MsOfDay(FromMs(nowMs));
  int64_t next = dayStart + kMsPerDay;
  const auto consider = [&](int64_t t) {
    if (t > nowMs && t < next) next = t;
  };
  consider(dayStart + std::llround(RegularMaintStart * kMsPerDay));
  consider(dayStart + std::llround(RegularMaintEnd * kMsPerDay));
  for (int32_t i = 0; i < 10; ++i) {
    consider(ToMs(TempMaintStart[i]));
    consider(ToMs(TempMaintEnd[i]));
  }
  return next;
}

TDateTime TOrvTime::TempMaintenanceStart(int32_t i) const {
  return i >= 1 && i <= 10 ? TempMaintStart[i - 1] : 0;
}

TDateTime TOrvTime::TempMaintenanceEnd(int32_t i) const {
  return i >= 1 && i <= 10 ? TempMaintEnd[i - 1] : 0;
}

std::string TOrvTime::TempMaintenanceTitle(int32_t i) const {
  return i >= 1 && i <= 10 ? TempMaintTitle[i - 1] : std::string();
}

// The status is cleared first, so any failure leaves Valid false, and IsServerDown then reports
// every server as up.
bool TOrvTime::FetchServersStatus() {
  ServersStatus = {};
  if (StatusURL.empty()) return false;
  const HttpResponse file = Get(StatusURL, kSmallFileTimeoutMs, false, {}, {});
  if (!file.Usable()) return false;
  TServersStatus status;
  TDateTime produced = 0;
  std::string error;
  if (!ParseServersStatus(file.body, status, produced, error)) {
    Log(">Server status ignored: " + error + "\r");
    return false;
  }
  // A list produced more than an hour ago tells nothing about now.
  if (ToMs(CurrentTime()) - 3600000 > ToMs(produced)) return false;
  ServersStatus = std::move(status);
  return true;
}

// A server is down when no open entry (State 2) has its name, compared case-insensitively for
// ASCII. An index with no name counts as down.
bool TOrvTime::IsServerDown(int32_t i) const {
  if (!ServersStatus.Valid) return false;
  const std::string name = LowerAscii(ServerName(i));
  if (name.empty()) return true;
  return std::none_of(ServersStatus.Servers.begin(), ServersStatus.Servers.end(),
                      [&](const TServerStatus& e) { return e.State == 2 && LowerAscii(e.Name) == name; });
}

// info is zeroed first, so a missing address or an unusable response leaves every field 0.
void TOrvTime::GetUpgradeInfo(TUpgradeInfo& info) {
  info = {};
  if (UpgradeCheck.empty()) return;
  const HttpResponse file = Get(UpgradeCheck, kSmallFileTimeoutMs, true, {}, {});
  if (file.Usable() && !ParseUpgradeInfo(file.body, info)) Log(">Version file ignored\r");
}

std::string TOrvTime::GetUIN() const {
  std::string id;
  // A read error gives a fixed marker text instead of a number. A machine without a product id
  // gives empty text.
  switch (ReadProductIdFn(id)) {
    case ProductIdStatus::Ok: return UinFromProductId(id);
    case ProductIdStatus::ReadError: return "GetUIN_Error";
    case ProductIdStatus::NotAvailable: break;
  }
  return {};
}

std::string TOrvTime::RequestRemoteUpdate(int32_t server, int32_t weekday, int32_t hour,
                                          int32_t minute, int32_t year, int32_t month, int32_t day,
                                          int32_t realHour, int32_t realMinute, int32_t second,
                                          int32_t millisecond) {
  // Each <..> placeholder in UpdateParam is replaced by its decimal value. <UPI> is replaced by
  // the user number.
  if (!UpdateEnabled || UpdateURL.empty()) return {};
  const auto n = [](int32_t v) { return std::to_string(v); };
  const std::string query = ReplacePlaceholders(
      UpdateParam, {{"<SV>", n(server)}, {"<MW>", n(weekday)}, {"<MH>", n(hour)}, {"<MN>", n(minute)},
                    {"<RY>", n(year)}, {"<RM>", n(month)}, {"<RD>", n(day)}, {"<RH>", n(realHour)},
                    {"<RN>", n(realMinute)}, {"<RS>", n(second)}, {"<RMS>", n(millisecond)},
                    {"<UPI>", GetUIN()}});
  THttpAuth auth;
  // Basic authentication is sent only when a user name is configured.
  auth.HttpAuthEnabled = !UpdateAuthUser.empty();
  auth.HttpUsername = UpdateAuthUser;
  auth.HttpPassword = UpdateAuthPass;
  const HttpResponse answer = Get(UpdateURL + "?" + query, kPageTimeoutMs, true, {}, auth);
  if (!answer.Usable()) {
    Log(">Remote update: " + Describe(answer) + "\r");
    return {};
  }
  return DecodeTextFile(answer.body);
}

}  // namespace kw
