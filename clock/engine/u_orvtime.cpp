/*
 * TOrvTime reads httpctrl.cfg: the server list, the byte positions of the date and time fields in
 * the sync page, and the interface settings. It converts between real time and each server's game
 * week time, which runs 50/3 times as fast and is anchored at a real and game base pair. The
 * constructor reads the configuration first and may then run CheckServerList. That check compares
 * a signature (one character per server marker) with the one stored in the settings file and
 * remaps the stored server choices when the list changed. The chaos phases and boundaries come
 * from the fixed kChaosSlots table, by weekday and minute of the day.
 */
#include "clock/engine/u_orvtime.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "clock/engine/u_orvpages.h"
#include "common/chaos_schedule.h"
#include "common/cp932.h"
#include "common/ini_file.h"
#include "common/log_sink.h"
#include "common/program_folder.h"
#include "common/tick_path.h"

namespace kw {
namespace {

// A name or marker missing from httpctrl.cfg reads as this text rather than as empty.
constexpr std::string_view kMissing = "Error in httpctrl.cfg";
// Every game server numbers fewer than kAllServers servers: kAllServers and kClientServer are
// stored choices of their own.
constexpr int32_t kMaxServers = 98;
// The number of alarms read from the settings is capped at this value.
constexpr int32_t kMaxAlarms = 128;

// Game time runs 50/3 times as fast as real time. Both factors are the nearest 80-bit values.
constexpr long double kGamePerReal = 50.0L / 3.0L;
// Long double keeps precision when milliseconds are multiplied, before the result is rounded.
constexpr long double kRealPerGame = 3.0L / 50.0L;

constexpr std::array<std::string_view, 7> kWeekdayNames{
    "天の日", "冥の日", "地の日", "水の日", "火の日", "風の日", "沌の日"};

// The decimal number in line at the 1-based byte position pos with length len, or def.
int32_t Field(std::string_view line, int32_t pos, int32_t len, int32_t def) {
  // In the line "xx12", position 3 with length 2 gives 12. A field that is not a number, or cannot
  // be taken, gives def.
  int32_t v = def;
  return PageInt(PageField(line, pos, len), v) ? v : def;
}

// A date-time from position/length pairs of year, month, day, hour, minute, second and, when
// there are seven pairs, millisecond. A date-time that does not exist gives 0.
template <size_t N>
bool ParseDateTime(std::string_view line, const std::array<int32_t, N>& p, TDateTime& t) {
  // Twelve positions are six pairs without milliseconds; fourteen are seven pairs with them.
  static_assert(N == 12 || N == 14);
  DateTimeParts d;
  int* parts[] = {&d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second, &d.millisecond};
  // Month and day default to 1, so a line without those fields can still be encoded.
  static constexpr int kDefaults[] = {0, 1, 1, 0, 0, 0, 0};
  for (size_t k = 0; k < N / 2; ++k) *parts[k] = Field(line, p[2 * k], p[2 * k + 1], kDefaults[k]);
  return TryEncodeDateTime(d, t);
}

template <size_t N>
void ReadPositions(const IniFile& ini, std::string_view section,
                   const std::array<std::string_view, N>& keys, int32_t& offset,
                   std::array<int32_t, N>& pos) {
  // Each key's default is the position already in pos, so the initial values of the members act as
  // the fallbacks.
  offset = ini.ReadInteger(section, "Offset", 0);
  for (size_t k = 0; k < N; ++k) pos[k] = ini.ReadInteger(section, keys[k], pos[k]);
}

}  // namespace

TOrvTime::TOrvTime(std::string programFolder, const Clock& clock, LogSink* log, ServerListCheck check)
    : programFolder_(std::move(programFolder)), clock_(clock), log_(log) {
  ReadConfiguration();
  if (check == ServerListCheck::Run) CheckServerList();
}

void TOrvTime::ReadConfiguration() {
  const IniFile ini(programFolder_ + "/httpctrl.cfg", log_);
  // Defaults to 3 when the key is missing; out-of-range values also fall back to 3 below.
  ServerCount = ini.ReadInteger("ServerInfo", "Servers", 3);
  if (ServerCount < 1 || ServerCount > kMaxServers) {
    if (log_)
      log_->WriteLog(">httpctrl.cfg: Servers=" + std::to_string(ServerCount) +
                     " is out of range, using 3\r");
    ServerCount = 3;
  }
  const TDateTime now = clock_.Now();
  // Both vectors are sized to ServerCount, so indices 0..ServerCount-1 are valid from here on.
  ServerNames.assign(ServerCount, {});
  Servers.assign(ServerCount, {});
  for (int32_t i = 0; i < ServerCount; ++i) {
    // Sections count from 1: index 0 reads ServerInfo1.
    const std::string section = "ServerInfo" + std::to_string(i + 1);
    ServerNames[i] = ini.ReadString(section, "ServerName", kMissing);
    TOrvTimeSystem& s = Servers[i];
    s.ServerName = ServerNames[i];
    s.HeadMarker = ini.ReadString(section, "HTMLHead3", kMissing);
    // Both bases start at the present time, so RealBase is non-zero and game time is counted from
    // the default GameBase until they are replaced.
    s.RealBase = now;
    s.RealLast = now;
  }

  // The key pairs come in the order that ParseDateTime fills: year, month, day, hour, minute,
  // second, millisecond.
  ReadPositions<14>(ini, "RealBase3",
                    {"Yp", "Yl", "Mp", "Ml", "Dp", "Dl", "Hp", "Hl", "Np", "Nl", "Sp", "Sl", "MSp", "MSl"},
                    RealBaseOffset, RealBasePos);
  ReadPositions<6>(ini, "OrvBase3", {"Hp", "Hl", "Np", "Nl", "Wp", "Wl"}, OrvBaseOffset, OrvBasePos);
  ReadPositions<12>(ini, "RealLast3",
                    {"Yp", "Yl", "Mp", "Ml", "Dp", "Dl", "Hp", "Hl", "Np", "Nl", "Sp", "Sl"},
                    RealLastOffset, RealLastPos);

  AgentName = ini.ReadString("Interface", "AgentName3", "KronwelClient3");
  UpdateEnabled = ini.ReadBool("Interface", "UpdateEnabled", false);
  UpdateURL = ini.ReadString("Interface", "UpdateURL", "");
  UpdateParam = ini.ReadString("Interface", "UpdateParam", "");
  UpdateAuthUser = ini.ReadString("Interface", "UpdateAuthUser", "");
  UpdateAuthPass = ini.ReadString("Interface", "UpdateAuthPass", "");
  UpgradeCheck = ini.ReadString("Interface", "UpgradeCheck", "");
  UpgradeInfo2 = ini.ReadString("Interface", "UpgradeInfo2", "");
  RemoteOption = ini.ReadString("Interface", "RemoteOption", "");
  for (int n = 0; n < 2; ++n) {
    const std::string section = "Interface" + std::to_string(n + 1);
    SyncURL[n] = ini.ReadString(section, "SyncURL", "");
    RefererEmu[n] = ini.ReadString(section, "RefererEmu", "");
    HttpAuth[n].HttpAuthEnabled = ini.ReadBool(section, "HttpAuthEnabled", false);
    HttpAuth[n].HttpUsername = ini.ReadString(section, "HttpUsername", "");
    HttpAuth[n].HttpPassword = ini.ReadString(section, "HttpPassword", "");
  }
  // The status file sits beside the sync page on the clock server unless httpctrl.cfg says
  // where it is.
  StatusURL = ini.ReadString("Interface", "StatusURL", "");
  // Without a StatusURL setting, it is derived from the first SyncURL.
  if (StatusURL.empty()) StatusURL = DefaultStatusURL(SyncURL[0]);
  SntpServers = {};
  SntpTimeout = 1000;
}

// Rereads httpctrl.cfg on its own, with the same range rule as ReadConfiguration. Markers starting
// "D", "P" and "E" give "DPE", and a missing marker gives the first character of kMissing.
std::string TOrvTime::ServerSignature() const {
  const IniFile ini(programFolder_ + "/httpctrl.cfg");
  int32_t n = ini.ReadInteger("ServerInfo", "Servers", 3);
  if (n < 1 || n > kMaxServers) n = 3;
  std::string signature;
  for (int32_t i = 1; i <= n; ++i) {
    const auto chars =
        SplitUtf8Chars(ini.ReadString("ServerInfo" + std::to_string(i), "HTMLHead3", kMissing));
    // An empty marker still holds its server's place.
    signature += chars.empty() ? "?" : chars.front();
  }
  return signature;
}

int32_t RemapServerChoice(int32_t v, const std::string& oldSignature,
                          const std::string& newSignature, int32_t notFound) {
  const auto oldChars = SplitUtf8Chars(oldSignature);
  const auto newChars = SplitUtf8Chars(newSignature);
  const auto newLength = static_cast<int32_t>(newChars.size());
  // An index outside the old signature maps to the new length. For old "DPE" and new "DE", 0 gives
  // 0, 1 ("P") gives notFound, 2 gives 1 and 3 gives 2.
  if (v < 0 || v >= static_cast<int32_t>(oldChars.size())) return newLength;
  const auto it = std::find(newChars.begin(), newChars.end(), oldChars[v]);
  return it == newChars.end() ? notFound : static_cast<int32_t>(it - newChars.begin());
}

void TOrvTime::CheckServerList() {
  const std::string newSignature = ServerSignature();
  const std::string iniPath = SettingsFile(programFolder_);
  std::error_code ec;
  const bool hadSettings = std::filesystem::exists(iniPath, ec);
  IniFile ini(iniPath, log_);
  // A settings file without a stored signature is treated as holding "DPE".
  const std::string oldSignature = ini.ReadString("OrvTimeSystemCache", "ServerNames", "DPE");
  if (oldSignature != newSignature) {
    const auto newLength = static_cast<int32_t>(SplitUtf8Chars(newSignature).size());
    const int32_t alarms = std::min(ini.ReadInteger("AlarmSets", "AlarmNum", 0), kMaxAlarms);
    for (int32_t k = 1; k <= alarms; ++k) {
      const std::string key = "Alarm" + std::to_string(k) + "Server";
      const int32_t v = ini.ReadInteger("AlarmSets", key, 3);
      // An alarm whose server is gone maps to the new length; an FServer whose server is gone maps
      // to kAllServers.
      ini.WriteInteger("AlarmSets", key, RemapServerChoice(v, oldSignature, newSignature, newLength));
    }
    const int32_t v = ini.ReadInteger("Window", "FServer", kAllServers);
    ini.WriteInteger("Window", "FServer", RemapServerChoice(v, oldSignature, newSignature, kAllServers));
  }
  // The signature is written when it changed or was never stored, so a first start stores it.
  if (oldSignature != newSignature || !ini.ValueExists("OrvTimeSystemCache", "ServerNames"))
    ini.WriteString("OrvTimeSystemCache", "ServerNames", newSignature);
  std::string error;
  // If the settings cannot be written, nothing is logged as changed and ServerTableChanged is left
  // as it was.
  if (!ini.Flush(&error)) {
    if (log_) log_->WriteLog(">Server list check skipped: " + error + "\r");
    return;
  }
  if (oldSignature == newSignature) return;
  if (log_) log_->WriteLog(":Server list changed: " + oldSignature + " -> " + newSignature + "\r");
  // A first start has no choices of the user's to look over.
  ServerTableChanged = hadSettings;
}

std::string TOrvTime::ServerName(int32_t i) const {
  // An index out of range gives an empty name.
  return i >= 0 && i < ServerCount ? ServerNames[i] : std::string();
}

std::string TOrvTime::ChaosBoundaryName(int32_t k) {
  constexpr std::array<std::string_view, 4> kNames{"ゲート開放", "奔流開放", "ゲートキーパー出現", "カオス終了"};
  return k >= 0 && k < 4 ? std::string(kNames[k]) : std::string();
}

std::string TOrvTime::WeekdayName(int32_t d) {
  return d >= 0 && d < 7 ? std::string(kWeekdayNames[d]) : std::string();
}

KW_TICK_PATH int32_t TOrvTime::GameSecondsOfWeek(int32_t i, TDateTime t) const {
  if (i < 0 || i >= ServerCount) return 0;
  return WeekSecondsFromBase(Servers[i].GameBase, Servers[i].RealBase, t);
}

int32_t TOrvTime::WeekSecondsFromBase(const TGameWeekTime& base, TDateTime realBase, TDateTime t) {
  // A zero base means no synchronisation yet, so game time reads as second 0.
  if (realBase == 0) return 0;
  // Whole real milliseconds since the base, truncated toward zero. Far beyond any calendar
  // (a damaged setting) there is no game time to tell.
  const double span = static_cast<double>(kMsPerDay) * std::fabs(t - realBase);
  // The negated comparison also turns away NaN, which fails every comparison.
  if (!(span < 1e15)) return 0;
  auto ms = static_cast<int64_t>(span);
  if (t < realBase) ms = -ms;
  // Elapsed game milliseconds, rounded to nearest (ties to even), then whole game seconds.
  const int64_t gameMs = std::llrint(static_cast<long double>(ms) * kGamePerReal);
  // 3 real seconds are 3000 ms, which gives 50000 game ms, or 50 s. The division truncates toward
  // zero, and the modulo folds the sum into one week.
  const int64_t s = (base.Seconds() + gameMs / 1000) % kGameWeekSeconds;
  // In C++ the result of % takes the sign of the dividend, so a negative remainder is lifted into
  // 0..kGameWeekSeconds-1.
  return static_cast<int32_t>(s < 0 ? s + kGameWeekSeconds : s);
}

TDateTime TOrvTime::NextRealTime(int32_t i, const TGameWeekTime& target) const {
  if (i < 0 || i >= ServerCount) return 0;
  return NextRealTimeFromBase(target, Servers[i].GameBase, Servers[i].RealBase);
}

TDateTime TOrvTime::NextRealTimeFromBase(const TGameWeekTime& target, const TGameWeekTime& base,
                                         TDateTime realBase) const {
  if (realBase == 0) return 0;
  const TDateTime now = CurrentTime();
  const int32_t current = WeekSecondsFromBase(base, realBase, now);
  // The forward distance in game seconds from now to the target within one week. A target equal to
  // the present second gives now itself.
  int64_t diff = (target.Seconds() - current) % kGameWeekSeconds;
  if (diff < 0) diff += kGameWeekSeconds;
  // 50 game seconds become 50 × 0.06 × 1000 = 3000 real ms. The floor keeps the result from
  // passing the target.
  const auto ms = static_cast<int64_t>(std::floor(static_cast<long double>(diff) * kRealPerGame * 1000.0L));
  // TDateTime counts days, so milliseconds are divided by kMsPerDay.
  return now + static_cast<double>(ms) / kMsPerDay;
}

bool TOrvTime::TryParseRealBase(std::string_view line, TDateTime& t) const {
  return ParseDateTime(line, RealBasePos, t);
}

bool TOrvTime::TryParseRealLast(std::string_view line, TDateTime& t) const {
  return ParseDateTime(line, RealLastPos, t);
}

TDateTime TOrvTime::ParseRealBase(std::string_view line) const {
  TDateTime t = 0;
  // A line that fails to parse, or a date-time that does not exist, gives 0, the same as no base.
  return TryParseRealBase(line, t) ? t : 0;
}

TDateTime TOrvTime::ParseRealLast(std::string_view line) const {
  TDateTime t = 0;
  return TryParseRealLast(line, t) ? t : 0;
}

TGameWeekTime TOrvTime::ParseGameBase(std::string_view line) const {
  const auto& p = OrvBasePos;
  TGameWeekTime g;
  // Hour, minute and weekday come from the OrvBasePos pairs; each one is 0 when unreadable.
  g.Hour = Field(line, p[0], p[1], 0);
  g.Minute = Field(line, p[2], p[3], 0);
  g.Weekday = Field(line, p[4], p[5], 0);
  return g;
}

KW_TICK_PATH int32_t TOrvTime::ChaosPhase(TDateTime t) const {
  t = Resolve(t);
  const int weekday = DayOfWeek(t);
  const int64_t x = MsOfDay(t);
  for (const ChaosSlot& slot : kChaosSlots) {
    const auto b = [&](int k) { return slot.minuteOfDay[static_cast<size_t>(k)] * 60000LL; };
    // Ends are inclusive. Phase 1 runs before boundary 1, phase 2 before boundary 2, and phase 3
    // up to and including boundary 3. A time outside every slot gives 0.
    if (slot.weekday == weekday && x >= b(0) && x <= b(3)) return x < b(1) ? 1 : x < b(2) ? 2 : 3;
  }
  return 0;
}

KW_TICK_PATH TDateTime TOrvTime::NextChaosBoundary(int32_t k, TDateTime t) const {
  t = Resolve(t);
  // An index outside 0..3 is read as boundary 0.
  if (k < 0 || k > 3) k = 0;
  const int64_t now = ToMs(t);
  const int64_t today = ToMs(DateOf(t));
  const int weekday = DayOfWeek(t);
  // One year ahead is the upper bound, and it is returned when kChaosSlots holds no slot.
  int64_t best = ToMs(IncYear(t, 1));
  for (const ChaosSlot& slot : kChaosSlots) {
    // Days forward from today's date to the slot's weekday, plus the boundary's minute. A
    // candidate already passed moves on a week, and one exactly at now still counts.
    int64_t candidate =
        today + ((slot.weekday - weekday + 7) % 7) * kMsPerDay + slot.minuteOfDay[static_cast<size_t>(k)] * 60000LL;
    if (now > candidate) candidate += 7 * kMsPerDay;
    best = std::min(best, candidate);
  }
  return FromMs(best);
}

std::string TOrvTime::ZeroPad(int32_t n, int32_t width) {
  // A width below 2 gives the plain number. ZeroPad(5, 2) gives "05", and ZeroPad(123, 2) gives
  // "23", the last two characters.
  if (width < 2) return std::to_string(n);
  const std::string s = std::string(static_cast<size_t>(width), '0') + std::to_string(n);
  return s.substr(s.size() - static_cast<size_t>(width));
}

}  // namespace kw
