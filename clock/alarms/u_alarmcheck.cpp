#include "clock/alarms/u_alarmcheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "clock/settings/u_alarmrecord.h"
#include "clock/engine/u_orvtime.h"
#include "clock/face/abitmap_etcs.h"
#include "clock/face/u_resources.h"
#include "clock/settings/u_appinfos.h"
#include "clock/settings/u_landrecord.h"
#include "common/tick_path.h"
#include "common/windows_path.h"

namespace kw {
namespace {

// A game minute of the week: day 0..6, hour, minute.
struct GameMinute {
  int32_t day = 0, hour = 0, minute = 0;
};

GameMinute GameMinuteOf(const TOrvTime& orv, int32_t server, TDateTime t) {
  const TGameWeekTime g = TGameWeekTime::FromSeconds(orv.GameSecondsOfWeek(server, t));
  return {g.Weekday, g.Hour, g.Minute};
}

// The alarm's day, hour and minute brought into range: minutes carry into hours, hours into
// days; day 7 (or more) means every day.
GameMinute NormalizedTarget(const AList& a) {
  GameMinute x{a.Week == 7 ? 9 : a.Week, a.H, a.M};
  if (x.minute < 0) x.minute += 60, --x.hour;
  if (x.minute >= 60) x.minute -= 60, ++x.hour;
  if (x.hour < 0) x.hour += 24, --x.day;
  if (x.hour >= 24) x.hour -= 24, ++x.day;
  if (x.day < 0) x.day += 7;
  if (x.day == 7) x.day = 0;
  else if (x.day > 7) x.day = 7;
  return x;
}

bool Matches(const GameMinute& target, const GameMinute& m) {
  return (m.day == target.day || target.day == 7) && m.hour == target.hour && m.minute == target.minute;
}

// The game minutes a held-up tick passed over (a synchronisation waiting for the network):
// those strictly between the minute at the previous pass (from; 0 none) and the present one,
// leadMs ahead of both. None when the game clock went back or moved further than a held-up
// tick can take it.
std::vector<GameMinute> PassedOver(const TOrvTime& orv, int32_t server, TDateTime from, TDateTime to, int64_t leadMs) {
  constexpr int32_t kWeekMinutes = 7 * 1440, kMostPassedOver = 20;
  std::vector<GameMinute> minutes;
  if (from == 0) return minutes;
  const int32_t g0 = orv.GameSecondsOfWeek(server, FromMs(ToMs(from) + leadMs)) / 60;
  const int32_t g1 = orv.GameSecondsOfWeek(server, FromMs(ToMs(to) + leadMs)) / 60;
  const int32_t distance = ((g1 - g0) % kWeekMinutes + kWeekMinutes) % kWeekMinutes;
  if (distance > kMostPassedOver) return minutes;
  for (int32_t d = 1; d < distance; ++d) {
    const TGameWeekTime g = TGameWeekTime::FromSeconds((g0 + d) % kWeekMinutes * 60LL);
    minutes.push_back({g.Weekday, g.Hour, g.Minute});
  }
  return minutes;
}

bool MatchesAny(const GameMinute& target, const std::vector<GameMinute>& minutes) {
  return std::any_of(minutes.begin(), minutes.end(), [&](const GameMinute& m) { return Matches(target, m); });
}

std::string CaptionPart(const AList& a) {
  return a.Caption.empty() ? std::string() : "【" + a.Caption + "】\r\n\r\n";
}

std::string HourMinute(const GameMinute& target) {
  return std::to_string(target.hour) + "時" + std::to_string(target.minute) + "分";
}

TDateTime WholeSeconds(TDateTime t) { return FromMs(ToMs(t) / 1000 * 1000); }

bool Jumped(TDateTime last, TDateTime now) {
  return last != 0 && std::llabs(ToMs(now) - ToMs(last)) >= TAlarmCheck::kJumpMs;
}

struct ChaosAnnouncement {
  int32_t event;
  const char* message;
  const char* background;
};

// [k - 1][0] the pre-notice of chaos boundary k, [k - 1][1] the alarm.
constexpr std::array<std::array<ChaosAnnouncement, 2>, 3> kChaos{{
    {{{12, "まもなく\r\nゲート開放です", "bChaosAlarmDialogBG1p"},
      {9, "ゲート開放の\r\n時間です", "bChaosAlarmDialogBG1"}}},
    {{{13, "まもなく\r\n奔流の開放です", "bChaosAlarmDialogBG2p"},
      {10, "奔流開放の\r\n時間です", "bChaosAlarmDialogBG2"}}},
    {{{14, "まもなく\r\nゲートキーパー出現", "bChaosAlarmDialogBG3p"},
      {11, "ゲートキーパーの\r\n出現時刻です", "bChaosAlarmDialogBG3"}}},
}};

std::string MaintenanceSchedule(TDateTime start, TDateTime end) {
  const DateTimeParts s = DecodeDateTime(start), e = DecodeDateTime(end);
  return "予定時間：" + TOrvTime::ZeroPad(s.hour, 2) + "時" + TOrvTime::ZeroPad(s.minute, 2) + "分～" +
         TOrvTime::ZeroPad(e.hour, 2) + "時" + TOrvTime::ZeroPad(e.minute, 2) + "分";
}

// One thing a sleep passed over, at the real time it fell (the last time, for an alarm that
// fell more than once).
struct Missed {
  int64_t atMs;
  std::string text;
};

// The alarm's game minute between the minutes of two passes, both left out (the earlier was
// evaluated, the later is): how often it fell there and the real time it last did.
struct MissedMinutes {
  int64_t count = 0, lastMs = 0;
};
MissedMinutes MissedMinutesOf(const TOrvTime& orv, int32_t server, const GameMinute& target, int64_t fromMs, int64_t toMs) {
  constexpr int64_t kWeek = kGameWeekSeconds;
  const int64_t gFrom = orv.GameSecondsOfWeek(server, FromMs(fromMs));
  const int64_t gTo = orv.GameSecondsOfWeek(server, FromMs(toMs));
  // The week seconds wrap: the whole weeks of the gap come from its real length.
  const int64_t d = ((gTo - gFrom) % kWeek + kWeek) % kWeek;
  const long double gameSeconds = (toMs - fromMs) * (50.0L / 3.0L) / 1000.0L;
  const int64_t weeks = std::llround((gameSeconds - static_cast<long double>(d)) / kWeek);
  const int64_t mFrom = gFrom / 60, mTo = (gFrom + d + weeks * kWeek) / 60;
  const bool daily = target.day == 7;
  const int64_t period = daily ? 1440 : 7 * 1440;
  const int64_t t = (daily ? 0 : target.day * 1440LL) + target.hour * 60LL + target.minute;
  const int64_t first = mFrom + 1 + ((t - (mFrom + 1)) % period + period) % period;
  if (first >= mTo) return {};
  const int64_t count = (mTo - 1 - first) / period + 1;
  const int64_t last = first + (count - 1) * period;
  return {count, fromMs + (last * 60 - gFrom) * 60};  // a game second lasts 60 real ms
}

std::string MonthDayTime(int64_t ms) {
  const DateTimeParts p = DecodeDateTime(FromMs(ms));
  return std::to_string(p.month) + "/" + std::to_string(p.day) + " " + TOrvTime::ZeroPad(p.hour, 2) + ":" +
         TOrvTime::ZeroPad(p.minute, 2);
}

}  // namespace

int32_t ChaosPreNoticeSeconds(int32_t choice) {
  constexpr int32_t kSeconds[] = {0, 60, 180, 300, 600, 1800};
  return choice >= 0 && choice <= 5 ? kSeconds[choice] : 0;
}

std::vector<LandNoticeLine> LandNoticeLines(const std::vector<HList>& lands, TDateTime today) {
  constexpr TColor kRed = Rgb(255, 128, 128), kYellow = Rgb(255, 255, 128), kWhite = Rgb(255, 255, 255);
  const int64_t day = std::llround(std::floor(today));
  std::vector<LandNoticeLine> lines;
  for (const HList& h : lands) {
    const int64_t n = std::llround(std::floor(h.LimitDate)) - day;
    const std::string name = "｢" + h.Caption + "｣";
    if (n < 0)
      lines.push_back({name + "が期限切れです！", kRed});
    else if (n == 0)
      lines.push_back({name + "の利用期限日です", kYellow});
    else if (n <= 3 || n == 7)
      lines.push_back({name + "は残り" + std::to_string(n) + "日です", n == 7 ? kWhite : kYellow});
  }
  return lines;
}

QImage LandNoticePicture(const std::vector<LandNoticeLine>& lines) {
  TABitmap picture;
  picture.Assign(ResourceBitmap("bHouseAlarmDialogBG"));
  if (picture.Empty()) picture.SetSize(320, 128);
  TFont font;
  font.Name = QStringLiteral("ＭＳ Ｐゴシック");
  font.Height = -13;  // 10 points
  font.Bold = true;
  int y = 40;
  for (const LandNoticeLine& line : lines) {
    const QString text = QString::fromStdString(line.text);
    font.Color = line.color;
    // Lines below the picture's last row of text are left out.
    if (y <= 110) EffectTextOutAA(kEffectOutline, 16, y, text, font, Rgb(0, 0, 0), picture);
    y += TextHeight(font, text) + 4;
  }
  return picture.Image();
}

TAlarmCheck::TAlarmCheck(const TOrvTime& orv, TAppInfos& settings, AlarmAnnouncer& out,
                         std::function<int32_t()> selectedGameServer, std::string programFolder)
    : orv_(orv),
      settings_(settings),
      out_(out),
      selectedGameServer_(std::move(selectedGameServer)),
      programFolder_(std::move(programFolder)) {}

void TAlarmCheck::Start() {
  LastSignalHour = kNotEvaluated;
  ChaosCheckTime = WholeSeconds(orv_.CurrentTime());
  lastAlarmPass_ = lastChaosPass_ = 0;
  preNoticed_.clear();
}

int32_t TAlarmCheck::ServerOf(int32_t server) {
  return server > orv_.ServerCount - 1 && selectedGameServer_ ? selectedGameServer_() : server;
}

std::string TAlarmCheck::SoundPath(const std::string& file) const {
  const std::string path = ResolveInProgramFolder(programFolder_, file);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

KW_TICK_PATH void TAlarmCheck::CheckAlarms() {
  const TDateTime now = orv_.CurrentTime();
  // After a sleep or a jump of the clock the minute last seen may equal the present one by
  // chance; every record is looked at afresh so no alarm due now is passed over. Nothing of
  // what lay in between is announced: only the present minute is ever compared.
  // A tick held up for a few seconds, though, has passed over minutes that are still news:
  // what fell in them is announced now.
  TDateTime heldUpSince = lastAlarmPass_;
  if (Jumped(lastAlarmPass_, now)) {
    ReportSleptThrough(lastAlarmPass_, now);
    for (AList& a : settings_.AlarmList)
      if (a.ActiveSW) a.LastMinute = kNotEvaluated;
    LastSignalHour = kNotEvaluated;
    preNoticed_.clear();
    heldUpSince = 0;
  }
  lastAlarmPass_ = now;

  std::vector<AList>& list = settings_.AlarmList;
  for (int32_t p = static_cast<int32_t>(list.size()) - 1; p >= 0; --p) {
    if (!list[p].ActiveSW) continue;
    const int32_t n = PreCallMinutes(list[p].PreCall);
    const int32_t server = ServerOf(list[p].Server);
    const GameMinute c = GameMinuteOf(orv_, server, now);
    const GameMinute q = GameMinuteOf(orv_, server, FromMs(ToMs(now) + n * 60000LL));
    const GameMinute target = NormalizedTarget(list[p]);
    if (list[p].LastMinute == c.minute) continue;
    // Copies: a popup or balloon may run the event loop, and the list may be replaced meanwhile.
    const AList a = list[p];
    const std::string serverName = orv_.ServerName(server);

    const bool preDue =
        n > 0 && (Matches(target, q) || MatchesAny(target, PassedOver(orv_, server, heldUpSince, now, n * 60000LL)));
    if (preDue && !AlreadyPreNoticed(p, a, server, now)) {
      if (const std::string sound = SoundPath(a.myPreSound); !sound.empty())
        out_.PlaySoundFile(sound);
      else
        out_.Beep();
      if (a.DlgPop) {
        PopupAlarmIndex = p;
        const std::string minutes = std::to_string(n) + "分前予告アラーム";
        out_.ShowPreAlarmPopup(p, a.Caption.empty() ? minutes : "「" + a.Caption + "」の" + minutes);
      } else if (settings_.GlobalBalloon) {
        out_.ShowBalloon(BalloonKind::Information, "Kronwelアラ～ム予告",
                         CaptionPart(a) + "まもなく " + serverName + " の時刻が " + HourMinute(target) + " になります。",
                         BalloonUse::Alarm);
      }
    }

    if (Matches(target, c) || MatchesAny(target, PassedOver(orv_, server, heldUpSince, now, 0))) {
      if (const std::string sound = SoundPath(a.mySound); !sound.empty())
        out_.PlaySoundFile(sound);
      else
        out_.PlaySoundEvent(kSoundAlarm);
      if (a.DlgPop) {
        PopupAlarmIndex = p;
        out_.ShowAlarmPopup(p);
      } else if (settings_.GlobalBalloon) {
        out_.ShowBalloon(BalloonKind::Information, "Kronwelアラ～ム",
                         CaptionPart(a) + serverName + " の時刻が " + HourMinute(target) + " になりました。",
                         BalloonUse::Alarm);
      }
      if (!a.ReSet && p < static_cast<int32_t>(list.size())) list[p].ActiveSW = false;
    }
    if (p < static_cast<int32_t>(list.size())) list[p].LastMinute = c.minute;
  }

  const int32_t signalServer = ServerOf(settings_.TimeSignlaServer);
  const GameMinute g = GameMinuteOf(orv_, signalServer, now);
  const std::vector<GameMinute> passedOver = PassedOver(orv_, signalServer, heldUpSince, now, 0);
  const bool passedFullHour = std::any_of(passedOver.begin(), passedOver.end(),
                                          [&](const GameMinute& m) { return m.minute == 0 && m.hour == g.hour; });
  if (settings_.TimeSignalEnabled && g.hour != LastSignalHour && (g.minute == 0 || passedFullHour))
    out_.PlaySoundEvent(kSoundSignal);
  LastSignalHour = g.hour;
}

bool TAlarmCheck::AlreadyPreNoticed(int32_t p, const AList& a, int32_t server, TDateTime now) {
  if (preNoticed_.size() <= static_cast<size_t>(p)) preNoticed_.resize(static_cast<size_t>(p) + 1);
  PreNoticeMark& mark = preNoticed_[static_cast<size_t>(p)];
  const PreNoticeMark current{server, a.Week, a.H, a.M, a.PreCall, now};
  // The same alarm notices again after a game day at the soonest; within a real minute it is
  // the same notice seen from the next game minute.
  const bool same = mark.server == current.server && mark.week == current.week && mark.h == current.h &&
                    mark.m == current.m && mark.preCall == current.preCall &&
                    std::llabs(ToMs(now) - ToMs(mark.at)) < 60000;
  if (!same) mark = current;
  return same;
}

void TAlarmCheck::ReportSleptThrough(TDateTime from, TDateTime to) {
  const int64_t fromMs = ToMs(from), toMs = ToMs(to);
  if (toMs <= fromMs) return;  // the clock was set back: nothing was passed over
  std::vector<Missed> missed;
  for (const AList& a : settings_.AlarmList) {
    const int32_t server = ServerOf(a.Server);
    if (!a.ActiveSW || server < 0 || server >= orv_.ServerCount || orv_.Servers[server].RealBase == 0) continue;
    const GameMinute target = NormalizedTarget(a);
    const MissedMinutes m = MissedMinutesOf(orv_, server, target, fromMs, toMs);
    if (m.count == 0) continue;
    missed.push_back({m.lastMs, (a.Caption.empty() ? std::string() : "【" + a.Caption + "】") + orv_.ServerName(server) +
                                    " " + HourMinute(target) + (m.count > 1 ? "（" + std::to_string(m.count) + "回）" : "")});
  }
  const std::array<int32_t, 3> modes{settings_.ChaosAlarmMode1, settings_.ChaosAlarmMode2, settings_.ChaosAlarmMode3};
  for (int32_t k = 1; settings_.ChaosAlarmEnabled && k <= 3; ++k) {
    if (modes[k - 1] != 1 && modes[k - 1] != 2) continue;
    // Boundaries after the previous pass's check, up to the present one's; a few a week.
    constexpr int kMostBoundaries = 1000;
    int64_t at = fromMs + 1;
    for (int n = 0; n < kMostBoundaries; ++n) {
      const int64_t b = ToMs(orv_.NextChaosBoundary(k - 1, FromMs(at)));
      if (b > toMs) break;
      missed.push_back({b, TOrvTime::ChaosBoundaryName(k - 1)});
      at = b + 1;
    }
  }
  if (missed.empty()) return;
  std::stable_sort(missed.begin(), missed.end(), [](const Missed& x, const Missed& y) { return x.atMs < y.atMs; });
  constexpr size_t kMostLines = 10;
  std::string text = "お休みしている間に過ぎました。";
  for (size_t i = 0; i < missed.size() && i < kMostLines; ++i)
    text += "\r\n" + MonthDayTime(missed[i].atMs) + " " + missed[i].text;
  if (missed.size() > kMostLines) text += "\r\nほか " + std::to_string(missed.size() - kMostLines) + " 件";
  out_.ShowBalloon(BalloonKind::Information, "Kronwel お休み中のアラーム", text, BalloonUse::Report);
}

void TAlarmCheck::AnnounceChaos(int32_t k, bool preNotice) {
  const int32_t mode = k == 1 ? settings_.ChaosAlarmMode1 : k == 2 ? settings_.ChaosAlarmMode2 : settings_.ChaosAlarmMode3;
  if (mode != 1 && mode != 2) return;
  const ChaosAnnouncement& a = kChaos[k - 1][preNotice ? 0 : 1];
  out_.PlaySoundEvent(a.event);
  if (mode != 2) return;
  out_.ShowChaosPopup(a.message, a.background);
  if (settings_.GlobalBalloon)
    out_.ShowBalloon(BalloonKind::Information, preNotice ? "Kronwelカオスアラ～ム予告" : "Kronwelカオスアラ～ム",
                     a.message, BalloonUse::AlarmBesidePopup);
}

KW_TICK_PATH void TAlarmCheck::CheckChaosAlarms() {
  const TDateTime now = orv_.CurrentTime();
  const bool jumped = Jumped(lastChaosPass_, now);
  lastChaosPass_ = now;
  if (!settings_.ChaosAlarmEnabled) return;  // the check time waits for the switch
  const TDateTime t = WholeSeconds(now);
  if (jumped) {
    // Boundaries passed while the computer slept (or the clock jumped) are history.
    ChaosCheckTime = t;
    return;
  }
  if (ToMs(t) == ToMs(ChaosCheckTime)) return;

  const int64_t check = ToMs(ChaosCheckTime), until = ToMs(t);
  const int32_t e = orv_.ChaosPhase(ChaosCheckTime);
  const std::array<int32_t, 3> pre{settings_.ChaosAlarmPre1, settings_.ChaosAlarmPre2, settings_.ChaosAlarmPre3};
  for (int32_t k = 1; k <= 3; ++k) {
    const int64_t b = ToMs(orv_.NextChaosBoundary(k - 1, ChaosCheckTime));
    // A pre-notice belongs to the boundary ahead, whatever phase the previous check was in:
    // the 10 and 30 minute notices of a day's later slots fall into the battle of the slot
    // before. One whose boundary has passed as well (chaos alarms switched on after a pause)
    // has nothing left to tell.
    const int64_t notice = b - ChaosPreNoticeSeconds(pre[k - 1]) * 1000LL;
    const bool stale = b < until && notice < b;
    if (pre[k - 1] > 0 && check < notice && notice <= until && !stale) AnnounceChaos(k, true);
    if (e == k - 1 && check < b && b <= until) AnnounceChaos(k, false);
  }
  ChaosCheckTime = t;
}

void TAlarmCheck::CheckLandDeadlines() {
  const std::vector<LandNoticeLine> lines = LandNoticeLines(settings_.LandList, DateOf(orv_.CurrentTime()));
  if (lines.empty()) return;
  out_.ShowLandPopup(LandNoticePicture(lines));
}

void TAlarmCheck::MaintenanceAlert(int32_t oldState, int32_t newState) {
  std::string text;
  int32_t event = 0;
  if (newState == 0) {
    text = (oldState == -1 ? orv_.RegularMaintTitle : orv_.TempMaintenanceTitle(oldState)) + "が終了しました。";
    event = oldState == -1 ? kSoundRMEnd : kSoundEMEnd;
  } else if (newState == -1) {
    text = orv_.RegularMaintTitle + "を実施しています。\r\n" +
           MaintenanceSchedule(orv_.RegularMaintStart, orv_.RegularMaintEnd);
    event = kSoundRMBegin;
  } else {
    text = orv_.TempMaintenanceTitle(newState) + "を実施しています。\r\n" +
           MaintenanceSchedule(orv_.TempMaintenanceStart(newState), orv_.TempMaintenanceEnd(newState));
    event = kSoundEMBegin;
  }
  // Shown whatever the balloon setting says: maintenance concerns every player.
  out_.ShowBalloon(BalloonKind::Warning, "Orvメンテナンスアラート", text, BalloonUse::Maintenance);
  out_.PlaySoundEvent(event);
}

}  // namespace kw
