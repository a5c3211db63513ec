/*
 * Loads and saves TAppInfos in the ini file named by env.iniPath. Most settings are described by
 * tables that pair a key name with a member pointer, and ReadKeys and WriteKeys walk a table,
 * dispatching on the member's type. A table's order is therefore the order its keys are written
 * in. Alarm and house lists are stored as a count plus numbered keys, and each server's time base
 * as seven numbered date parts; saving erases the list sections first. Loading also fires
 * AppInfosEnv callbacks, and saving ends with one Flush whose result it returns.
 */
#include "clock/settings/u_appinfos.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <variant>

#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_eventtransfer.h"
#include "common/ini_file.h"
#include "common/log_sink.h"
#include "platform/user_notifier.h"

namespace kw {
namespace {

// A key of kronwel.ini stored straight from a field of a record (the settings, or an alarm).
template <class R>
struct KeyOf {
  std::string_view name;
  // Holds a pointer to a member of one of the five supported types, and the type held picks the
  // Read or Write call in ReadKeys and WriteKeys; a member of any other type cannot go in a table.
  std::variant<bool R::*, int32_t R::*, uint16_t R::*, std::string R::*, TDateTime R::*> field;
};
using Key = KeyOf<TAppInfos>;

// The initial values of TAppInfos are the keys' defaults.
const TAppInfos kDefaults;

// [Network] in file order: these keys, the proxy's, then the rest.
const Key kNetworkKeys[] = {
    {"StartupSync", &TAppInfos::StartupSync},       {"AutoSync", &TAppInfos::AutoSync},
    {"AutoInterval", &TAppInfos::AutoInterval},     {"Startup", &TAppInfos::Startup},
};
// Read into a.Proxy, so these pointers are to ProxySettings members and their defaults come from
// kDefaults.Proxy.
const KeyOf<ProxySettings> kProxyKeys[] = {
    {"ProxyEnabled", &ProxySettings::ProxyEnabled}, {"ProxyIP", &ProxySettings::ProxyIP},
    {"ProxyPort", &ProxySettings::ProxyPort},       {"ProxyUsername", &ProxySettings::ProxyUsername},
    {"ProxyPassword", &ProxySettings::ProxyPassword},
};
const Key kNetworkKeysAfterProxy[] = {
    {"LastSync", &TAppInfos::LastSyncTime},
    {"LastUpdate", &TAppInfos::LastUpdate},
    {"OrvRadiSensorSW", &TAppInfos::OrvRadiSensorSW},
};

const Key kAlarmKeys[] = {
    {"TimeSignalEnabled", &TAppInfos::TimeSignalEnabled},
    {"TimeSignlaServer", &TAppInfos::TimeSignlaServer},
    {"ChaosAlarmEnabled", &TAppInfos::ChaosAlarmEnabled},
    {"ChaosAlarmMode1", &TAppInfos::ChaosAlarmMode1},
    {"ChaosAlarmMode2", &TAppInfos::ChaosAlarmMode2},
    {"ChaosAlarmMode3", &TAppInfos::ChaosAlarmMode3},
    {"ChaosAlarmPre1", &TAppInfos::ChaosAlarmPre1},
    {"ChaosAlarmPre2", &TAppInfos::ChaosAlarmPre2},
    {"ChaosAlarmPre3", &TAppInfos::ChaosAlarmPre3},
};

const Key kWindowKeys[] = {
    {"FMode", &TAppInfos::FMode},
    {"FLeft", &TAppInfos::FLeft},
    {"FTop", &TAppInfos::FTop},
    {"FServer", &TAppInfos::FServer},
    {"FAlwaysTop", &TAppInfos::FAlwaysTop},
    {"FAlpha", &TAppInfos::FAlpha},
    {"GlobalBalloon", &TAppInfos::GlobalBalloon},
    {"Skeleton", &TAppInfos::Skeleton},
    {"RealClockEnabled", &TAppInfos::RealClockEnabled},
    {"ChaosClockEnabled", &TAppInfos::ChaosClockEnabled},
    {"AutoHidden", &TAppInfos::AutoHidden},
    {"HideOnOrv", &TAppInfos::HideOnOrv},
    {"SEffect", &TAppInfos::SEffect},
    {"CurrentSkinName", &TAppInfos::CurrentSkinName},
    {"AlarmpopL", &TAppInfos::AlarmpopL},
    {"AlarmpopT", &TAppInfos::AlarmpopT},
    {"ChaospopL", &TAppInfos::ChaospopL},
    {"ChaospopT", &TAppInfos::ChaospopT},
    {"AlarmpreL", &TAppInfos::AlarmpreL},
    {"AlarmpreT", &TAppInfos::AlarmpreT},
    {"PosLock", &TAppInfos::PosLock},
    {"Rotate", &TAppInfos::Rotate},
    {"TaskHidden", &TAppInfos::TaskHidden},
};

// The user's sound files of sound events 0..14, in event order.
const Key kSoundKeys[] = {
    {"SENumber", &TAppInfos::SENumber},
    {"UcSync", &TAppInfos::UcSync},
    {"UcSyncNoChange", &TAppInfos::UcSyncNoChange},
    {"UcManualSync", &TAppInfos::UcManualSync},
    {"UcAlarm", &TAppInfos::UcAlarm},
    {"UcSignal", &TAppInfos::UcSignal},
    {"UcRMBegin", &TAppInfos::UcRMBegin},
    {"UcRMEnd", &TAppInfos::UcRMEnd},
    {"UcEMBegin", &TAppInfos::UcEMBegin},
    {"UcEMEnd", &TAppInfos::UcEMEnd},
    {"UcChaos1", &TAppInfos::UcChaos1},
    {"UcChaos2", &TAppInfos::UcChaos2},
    {"UcChaos3", &TAppInfos::UcChaos3},
    {"UcChaos1Pre", &TAppInfos::UcChaos1Pre},
    {"UcChaos2Pre", &TAppInfos::UcChaos2Pre},
    {"UcChaos3Pre", &TAppInfos::UcChaos3Pre},
};

const Key kHotKeyKeys[] = {
    {"sc1K", &TAppInfos::sc1K}, {"sc1S", &TAppInfos::sc1S}, {"sc2K", &TAppInfos::sc2K},
    {"sc2S", &TAppInfos::sc2S}, {"sc3K", &TAppInfos::sc3K}, {"sc3S", &TAppInfos::sc3S},
    {"sc4K", &TAppInfos::sc4K}, {"sc4S", &TAppInfos::sc4S}, {"sc5K", &TAppInfos::sc5K},
    {"sc5S", &TAppInfos::sc5S}, {"sc6K", &TAppInfos::sc6K}, {"sc6S", &TAppInfos::sc6S},
};

// The keys of alarm k are "Alarm" + k + these names.
const KeyOf<AList> kAlarmRecordKeys[] = {
    {"Server", &AList::Server},   {"Week", &AList::Week},         {"H", &AList::H},
    {"M", &AList::M},             {"DlgPop", &AList::DlgPop},     {"ReSet", &AList::ReSet},
    {"Caption", &AList::Caption}, {"mySound", &AList::mySound},   {"PreCall", &AList::PreCall},
    {"myPreSound", &AList::myPreSound}, {"ActiveSW", &AList::ActiveSW},
};

// The usual overload-set helper: it inherits each lambda's call operator so std::visit picks the
// lambda matching the held member pointer, and the deduction guide below lets Overloaded{...}
// deduce the lambda types.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Reads the keys (named prefix + key name) into r, each defaulting to the field of defaults.
template <class R, size_t N>
void ReadKeys(const IniFile& ini, std::string_view section, const KeyOf<R> (&keys)[N], R& r,
              const R& defaults, const std::string& prefix = {}) {
  for (const KeyOf<R>& k : keys) {
    const std::string name = prefix + std::string(k.name);
    std::visit(Overloaded{
                   [&](bool R::*f) { r.*f = ini.ReadBool(section, name, defaults.*f); },
                   [&](int32_t R::*f) { r.*f = ini.ReadInteger(section, name, defaults.*f); },
                   [&](uint16_t R::*f) {
                     // A value outside 0..65535, such as 70000 or -1, falls back to the default
                     // instead of being truncated.
                     const int32_t v = ini.ReadInteger(section, name, defaults.*f);
                     r.*f = v >= 0 && v <= 0xFFFF ? static_cast<uint16_t>(v) : defaults.*f;
                   },
                   [&](std::string R::*f) { r.*f = ini.ReadString(section, name, defaults.*f); },
                   [&](TDateTime R::*f) { r.*f = ini.ReadDateTime(section, name, defaults.*f); },
               },
               k.field);
  }
}

template <class R, size_t N>
void WriteKeys(IniFile& ini, std::string_view section, const KeyOf<R> (&keys)[N], const R& r,
               const std::string& prefix = {}) {
  for (const KeyOf<R>& k : keys) {
    // Key names are prefix plus table name, so prefix "Alarm3" and "Caption" give "Alarm3Caption".
    const std::string name = prefix + std::string(k.name);
    std::visit(Overloaded{
                   [&](bool R::*f) { ini.WriteBool(section, name, r.*f); },
                   [&](int32_t R::*f) { ini.WriteInteger(section, name, r.*f); },
                   [&](uint16_t R::*f) { ini.WriteInteger(section, name, r.*f); },
                   [&](std::string R::*f) { ini.WriteString(section, name, r.*f); },
                   [&](TDateTime R::*f) { ini.WriteDateTime(section, name, r.*f); },
               },
               k.field);
  }
}

// Keys of the single-alarm layout of older versions.
std::vector<std::string> OldAlarmKeys() {
  // Seven names under each of the suffixes "", "2" and "3" make 21 keys, such as "AlarmH2".
  std::vector<std::string> keys;
  for (std::string_view suffix : {"", "2", "3"})
    for (std::string_view name :
         {"AlarmEnabled", "AlarmServer", "AlarmWeek", "AlarmH", "AlarmM", "AlarmDlgPop", "AlarmReSet"})
      keys.push_back(std::string(name) + std::string(suffix));
  return keys;
}

// HouseKey(2, "SubText") gives "House2SubText"; callers count k from 1.
std::string HouseKey(size_t k, std::string_view suffix) {
  return "House" + std::to_string(k) + std::string(suffix);
}

// CacheKey("RealBaseY", 0) gives "RealBaseY0".
std::string CacheKey(std::string_view name, int32_t i) { return std::string(name) + std::to_string(i); }

constexpr std::array<std::string_view, 7> kTimeSuffixes{"Y", "M", "D", "H", "N", "S", "MS"};

std::array<int*, 7> PartsOf(DateTimeParts& p) {
  return {&p.year, &p.month, &p.day, &p.hour, &p.minute, &p.second, &p.millisecond};
}

// A cached date-time: seven components, each defaulting to the same component of now.
bool ReadCachedTime(const IniFile& ini, std::string_view prefix, int32_t i, TDateTime now,
                    TDateTime& out) {
  // Components absent from the file keep now's value; the return is TryEncodeDateTime's verdict on
  // the seven parts.
  DateTimeParts p = DecodeDateTime(now);
  const auto parts = PartsOf(p);
  for (size_t c = 0; c < kTimeSuffixes.size(); ++c)
    *parts[c] = ini.ReadInteger("OrvTimeSystemCache",
                                CacheKey(std::string(prefix) + std::string(kTimeSuffixes[c]), i), *parts[c]);
  return TryEncodeDateTime(p, out);
}

void WriteCachedTime(IniFile& ini, std::string_view prefix, int32_t i, TDateTime t) {
  // Writes the same seven parts ReadCachedTime reads, as keys "RealBaseY0" through "RealBaseMS0"
  // for server 0.
  DateTimeParts p = DecodeDateTime(t);
  const auto parts = PartsOf(p);
  for (size_t c = 0; c < kTimeSuffixes.size(); ++c)
    ini.WriteInteger("OrvTimeSystemCache",
                     CacheKey(std::string(prefix) + std::string(kTimeSuffixes[c]), i), *parts[c]);
}

// Without a log sink the line is dropped.
void Log(const AppInfosEnv& env, const std::string& line) {
  if (env.log) env.log->WriteLog(line);
}

void FlushOrLog(IniFile& ini, const AppInfosEnv& env) {
  std::string error;
  // A failed flush is only logged, with the error text after ">"; the caller carries on.
  if (!ini.Flush(&error)) Log(env, ">" + error + "\r");
}

bool DefaultClientFolderHasClient(const std::string& folder) {
  // Backslashes become slashes so a Windows-style folder such as "C:\Game\" can be checked by
  // std::filesystem. The folder must end with a separator, as LoadAppInfos ensures. Errors go into
  // ec, so a missing or unreadable folder yields false rather than throwing.
  std::string path = folder;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code ec;
  return std::filesystem::is_regular_file(path + "Orvane.exe", ec);
}

}  // namespace

std::vector<CachedBase> ReadTimeBaseCache(const IniFile& ini, TOrvTime& orv, LogSink* log) {
  const TDateTime now = orv.CurrentTime();
  std::vector<CachedBase> read;
  // One entry per server is pushed, in server order.
  for (int32_t i = 0; i < orv.ServerCount; ++i) {
    TOrvTimeSystem& s = orv.Servers[i];
    TDateTime base, last;
    // Both dates must encode; otherwise this server's fields stay untouched and it is reported as
    // NotADate.
    if (!ReadCachedTime(ini, "RealBase", i, now, base) || !ReadCachedTime(ini, "RealLast", i, now, last)) {
      if (log) log->WriteLog(">The cached time base of server " + std::to_string(i) + " is not a date; it is ignored\r");
      read.push_back(CachedBase::NotADate);
      continue;
    }
    // Read and Missing differ only in whether RealBaseY exists; when it is missing, base and last
    // still take the values built from now and are stored.
    read.push_back(ini.ValueExists("OrvTimeSystemCache", CacheKey("RealBaseY", i)) ? CachedBase::Read : CachedBase::Missing);
    s.RealBase = base;
    s.RealLast = last;
    s.GameBase.Weekday = ini.ReadInteger("OrvTimeSystemCache", CacheKey("OrwBaseWeek", i), 0);
    s.GameBase.Hour = ini.ReadInteger("OrvTimeSystemCache", CacheKey("OrwBaseHour", i), 0);
    s.GameBase.Minute = ini.ReadInteger("OrvTimeSystemCache", CacheKey("OrwBaseMin", i), 0);
    // Game base seconds have no key, so they are set to zero.
    s.GameBase.Second = 0;
  }
  return read;
}

void LoadAppInfos(TAppInfos& a, const AppInfosEnv& env) {
  TOrvTime& orv = *env.orv;
  IniFile ini(env.iniPath, env.log);
  auto announce = [&](std::string_view section) {
    Log(env, ":Loading AppInfos : " + std::string(section) + "\r");
  };

  announce("Network");
  ReadKeys(ini, "Network", kNetworkKeys, a, kDefaults);
  ReadKeys(ini, "Network", kProxyKeys, a.Proxy, kDefaults.Proxy);
  ReadKeys(ini, "Network", kNetworkKeysAfterProxy, a, kDefaults);
  // SNTPEnabled has no key in the tables; every load sets it false.
  a.SNTPEnabled = false;

  announce("AlarmSets");
  // The count is clamped to 0..128, so an AlarmNum of 500 reads only the first 128 alarms.
  const int32_t alarms = std::clamp(ini.ReadInteger("AlarmSets", "AlarmNum", 0), 0, kMaxAlarmRecords);
  Log(env, ":Alarm Count " + std::to_string(alarms) + "\r");
  a.AlarmList.clear();
  AList alarmDefaults;
  // An alarm with no Server key gets ServerCount, which stands for the game client's server.
  alarmDefaults.Server = orv.ServerCount;  // the game client's server
  for (int32_t k = 1; k <= alarms; ++k) {
    Log(env, ":Loading Alarm " + std::to_string(k - 1) + "\r");
    AList r;
    ReadKeys(ini, "AlarmSets", kAlarmRecordKeys, r, alarmDefaults, "Alarm" + std::to_string(k));
    // LastMinute has no key, so every loaded alarm starts unevaluated.
    r.LastMinute = kNotEvaluated;
    a.AlarmList.push_back(std::move(r));
  }

  announce("Alarm");
  if (ini.ValueExists("Alarm", "AlarmEnabled")) {
    // The older single-alarm keys go at once, whether or not the settings are saved later.
    for (const std::string& key : OldAlarmKeys()) ini.DeleteKey("Alarm", key);
    FlushOrLog(ini, env);
  }
  ReadKeys(ini, "Alarm", kAlarmKeys, a, kDefaults);

  announce("Window");
  ReadKeys(ini, "Window", kWindowKeys, a, kDefaults);
  announce("Sound");
  ReadKeys(ini, "Sound", kSoundKeys, a, kDefaults);

  // Notalu is reopened when it was running at the last save, since SaveAppInfos writes OpenSW from
  // notaluRunning.
  if (ini.ReadBool("Notalu", "OpenSW", false) && env.openNotalu) env.openNotalu();

  announce("OrvClient");
  a.CPath = ini.ReadString("OrvClient", "CPath", "\\");
  // Guarantees a trailing backslash so CPath plus a file name forms a path: "C:\Game" becomes
  // "C:\Game\" and an empty value becomes "\".
  if (a.CPath.empty() || a.CPath.back() != '\\') a.CPath += '\\';
  const auto hasClient = env.clientFolderHasClient ? env.clientFolderHasClient : DefaultClientFolderHasClient;
  // The bare "\" default, or a folder without Orvane.exe, is replaced by env.findClientPath when
  // it is given; env.clientFolderHasClient, if set, replaces the filesystem check.
  if ((a.CPath == "\\" || !hasClient(a.CPath)) && env.findClientPath) a.CPath = env.findClientPath();

  announce("SubClockSystem");
  orv.TimeAdjustOffset = ini.ReadFloat("SubClockSystem", "TimeAdjustOffset", 0);

  announce("Menu");
  // The custom menu is forced off when env.windowsVista is set, whatever the file says.
  a.Custom = ini.ReadBool("Menu", "Custom", true) && !env.windowsVista;

  announce("HotKeys");
  ReadKeys(ini, "HotKeys", kHotKeyKeys, a, kDefaults);

  announce("HousingInfo");
  // Clamped to 0..kMaxLandRecords, in the same way as the alarm count.
  const int32_t houses = std::clamp(ini.ReadInteger("HousingInfo", "HouseNum", 0), 0, kMaxLandRecords);
  Log(env, ":House Count " + std::to_string(houses) + "\r");
  const TDateTime today = DateOf(orv.CurrentTime());
  a.LandList.clear();
  for (int32_t k = 1; k <= houses; ++k) {
    Log(env, ":Loading House " + std::to_string(k - 1) + "\r");
    HList h;
    h.Caption = ini.ReadString("HousingInfo", HouseKey(k, "Caption"), "No Name");
    // A missing LimitDate defaults to today by orv.CurrentTime, and DateOf drops any time of day.
    h.LimitDate = DateOf(ini.ReadDateTime("HousingInfo", HouseKey(k, "LimitDate"), today));
    // Read as a signed integer and reinterpreted as uint32_t, the reverse of the cast in
    // SaveAppInfos.
    h.CaptColor = static_cast<uint32_t>(ini.ReadInteger("HousingInfo", HouseKey(k, "CaptColor"), 0));
    h.SubText = ini.ReadString("HousingInfo", HouseKey(k, "SubText"), "");
    a.LandList.push_back(std::move(h));
  }
  a.AlarmSW = ini.ReadBool("HousingInfo", "AlarmSW", false);

  announce("OrvTimeSystemCache");
  ReadTimeBaseCache(ini, orv, env.log);
  Log(env, ":Loading AppInfos...DoneOrvTimeSystemCache\r");

  if (env.buildDirectURLMenu) env.buildDirectURLMenu();
  TransferOldEvents(env.programFolder, env.log);
}

bool SaveAppInfos(const TAppInfos& a, const AppInfosEnv& env) {
  const TOrvTime& orv = *env.orv;
  IniFile ini(env.iniPath, env.log);
  auto announce = [&](std::string_view section) {
    Log(env, ":Saving AppInfos : " + std::string(section) + "\r");
  };
  // Erasing a list section before writing it drops records past the new count: with five alarms
  // stored before and three now, no Alarm4 or Alarm5 keys remain.
  auto cleanUp = [&](std::string_view section) {
    Log(env, ":Clean-up : " + std::string(section) + "\r");
    ini.EraseSection(section);
  };

  announce("Network");
  WriteKeys(ini, "Network", kNetworkKeys, a);
  WriteKeys(ini, "Network", kProxyKeys, a.Proxy);
  WriteKeys(ini, "Network", kNetworkKeysAfterProxy, a);

  cleanUp("AlarmSets");
  announce("AlarmSets");
  ini.WriteInteger("AlarmSets", "AlarmNum", static_cast<int64_t>(a.AlarmList.size()));
  for (size_t k = 1; k <= a.AlarmList.size(); ++k)
    WriteKeys(ini, "AlarmSets", kAlarmRecordKeys, a.AlarmList[k - 1], "Alarm" + std::to_string(k));

  announce("Alarm");
  WriteKeys(ini, "Alarm", kAlarmKeys, a);

  announce("Window");
  WriteKeys(ini, "Window", kWindowKeys, a);
  // LogViewer lives in [Window] but comes from env, not from TAppInfos.
  ini.WriteBool("Window", "LogViewer", env.logViewer);

  announce("Sound");
  WriteKeys(ini, "Sound", kSoundKeys, a);

  announce("Notalu");
  // Records whether Notalu is running right now so LoadAppInfos can reopen it; without the
  // callback it writes false.
  ini.WriteBool("Notalu", "OpenSW", env.notaluRunning && env.notaluRunning());

  announce("OrvClient");
  ini.WriteString("OrvClient", "CPath", a.CPath);

  announce("HotKeys");
  WriteKeys(ini, "HotKeys", kHotKeyKeys, a);

  cleanUp("HousingInfo");
  announce("HousingInfo");
  ini.WriteBool("HousingInfo", "AlarmSW", a.AlarmSW);
  ini.WriteInteger("HousingInfo", "HouseNum", static_cast<int64_t>(a.LandList.size()));
  for (size_t k = 1; k <= a.LandList.size(); ++k) {
    const HList& h = a.LandList[k - 1];
    ini.WriteString("HousingInfo", HouseKey(k, "Caption"), h.Caption);
    ini.WriteDate("HousingInfo", HouseKey(k, "LimitDate"), h.LimitDate);
    // Written as the signed 32-bit number it is read as.
    ini.WriteInteger("HousingInfo", HouseKey(k, "CaptColor"), static_cast<int32_t>(h.CaptColor));
    ini.WriteString("HousingInfo", HouseKey(k, "SubText"), h.SubText);
  }

  announce("OrvTimeSystemCache");
  // The mirror of ReadTimeBaseCache: the same key names, one set per server index.
  for (int32_t i = 0; i < orv.ServerCount; ++i) {
    const TOrvTimeSystem& s = orv.Servers[i];
    WriteCachedTime(ini, "RealBase", i, s.RealBase);
    WriteCachedTime(ini, "RealLast", i, s.RealLast);
    ini.WriteInteger("OrvTimeSystemCache", CacheKey("OrwBaseWeek", i), s.GameBase.Weekday);
    ini.WriteInteger("OrvTimeSystemCache", CacheKey("OrwBaseHour", i), s.GameBase.Hour);
    ini.WriteInteger("OrvTimeSystemCache", CacheKey("OrwBaseMin", i), s.GameBase.Minute);
  }

  announce("SubClockSystem");
  ini.WriteFloat("SubClockSystem", "TimeAdjustOffset", orv.TimeAdjustOffset);

  // LoadAppInfos reads none of these keys; deleting them removes leftovers from the file.
  Log(env, ":Deleting Old Values\r");
  ini.DeleteKey("Network", "SNTPSync");
  ini.DeleteKey("Alarm", "AlarmSoundFile");
  ini.DeleteKey("Alarm", "TimeSignalSoundFile");
  ini.DeleteKey("Window", "SyncSignalFile");
  ini.DeleteKey("Window", "MSyncSignalFile");
  ini.DeleteKey("OrvClient", "Path");
  // Plain cache names without a part suffix; the current keys carry one, as in "RealBaseY0", so
  // these deletions never touch them.
  for (std::string_view key : {"RealBase0", "RealBase1", "RealBase2", "RealLast0", "RealLast1", "RealLast2"})
    ini.DeleteKey("OrvTimeSystemCache", key);

  Log(env, ":Flushing\r");
  std::string error;
  // The return value is this flush's result; on failure the user is also warned through
  // env.notifier when one is set.
  const bool saved = ini.Flush(&error);
  if (!saved) {
    Log(env, ":EXCEPT on saving..." + env.iniPath + "\r");
    Log(env, ">" + error + "\r");
    if (env.notifier)
      env.notifier->ShowMessage(
          env.iniPath + "への書き込みが出来ませんでした。\r\n設定を保存せずに終了します。",
          NoticeKind::Warning);
  }
  Log(env, ":Saving AppInfos...Done\r");
  return saved;
}

void NormalizeAppInfos(TAppInfos& a) {
  // A proxy needs both IP and port; missing either turns it off even when it was checked.
  if (a.Proxy.ProxyIP.empty() || a.Proxy.ProxyPort.empty()) a.Proxy.ProxyEnabled = false;
  // Compared as unsigned, so a negative opacity counts as full.
  const auto alpha = static_cast<uint32_t>(a.FAlpha);
  // Opacity snaps down to 25, 50, 75 or 100: 60 becomes 50, 30 becomes 25, 99 becomes 75 and 150
  // becomes 100.
  a.FAlpha = alpha < 50 ? 25 : alpha < 75 ? 50 : alpha < 100 ? 75 : 100;
}

}  // namespace kw
