/*
 * Holds the manual adjustment dialog's logic over the engine's server table. The free functions
 * normalise the fields, choose the opening server, format a base and space remote sends.
 * TTimeAdjust reads and writes the chosen server's GameBase, RealBase and RealLast through the
 * TOrvTime it holds by reference. Apply writes a new base locally, while Send publishes the stored
 * RealBase together with the fields. The dialog therefore offers Send only after Apply has made
 * the fields equal the base.
 */
#include "clock/tools/u_timeadjust.h"

#include <cstdio>

#include "clock/engine/u_orvtime.h"
#include "platform/tray.h"
#include "platform/user_notifier.h"

namespace kw {

// Only a single step out of range is carried. For example, Weekday 6, Hour 23, Minute 60 becomes
// Minute 0, Hour 24, and then Hour 0 with Weekday 0.
TAdjustFields CarryAdjustFields(TAdjustFields f) {
  if (f.Minute < 0) {
    f.Minute = 59;
    --f.Hour;
  } else if (f.Minute >= 60) {
    f.Minute = 0;
    ++f.Hour;
  }
  if (f.Hour < 0) {
    f.Hour = 23;
    // An hour of -1 on weekday 0 wraps back to weekday 6.
    f.Weekday = f.Weekday <= 0 ? 6 : f.Weekday - 1;
  } else if (f.Hour > 23) {
    f.Hour = 0;
    f.Weekday = f.Weekday >= 6 ? 0 : f.Weekday + 1;
  }
  return f;
}

int32_t InitialAdjustServer(int32_t fServer, int32_t serverCount, int32_t selectedGameServer) {
  int32_t i = 0;
  // Values 0..10 are taken as a stored server index; the two special choices open on the game
  // client's server.
  if (fServer >= 0 && fServer <= 10) i = fServer;
  else if (fServer == kAllServers || fServer == kClientServer) i = selectedGameServer;
  // A stored choice beyond a server table that has since shrunk falls back to the first.
  return i >= 0 && i < serverCount ? i : 0;
}

std::string FormatRealBase(TDateTime t) {
  const DateTimeParts p = DecodeDateTime(t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d %03d", p.year, p.month, p.day, p.hour,
                p.minute, p.second, p.millisecond);
  return text;
}

// Both times are cut to whole seconds before subtracting, so sends at 10.9 s and 40.1 s differ by
// 30 and pass. A lastUpdate later than now gives a negative difference and is refused.
bool RemoteUpdateAllowed(TDateTime now, TDateTime lastUpdate) {
  const int64_t nowS = ToMs(now) / 1000;
  const int64_t lastS = ToMs(lastUpdate) / 1000;
  return nowS - lastS >= kRemoteUpdateSpacingSeconds;
}

int32_t TTimeAdjust::ServerCount() const { return static_cast<int32_t>(env_.orv.Servers.size()); }

bool TTimeAdjust::Known(int32_t server) const { return server >= 0 && server < ServerCount(); }

TAdjustFields TTimeAdjust::BaseFields(int32_t server) const {
  if (!Known(server)) return {};
  const TGameWeekTime& b = env_.orv.Servers[static_cast<size_t>(server)].GameBase;
  return {b.Weekday, b.Hour, b.Minute};
}

TDateTime TTimeAdjust::RealBase(int32_t server) const {
  return Known(server) ? env_.orv.Servers[static_cast<size_t>(server)].RealBase : 0;
}

bool TTimeAdjust::MayApply(int32_t server, const TAdjustFields& f) const {
  // All three fields are compared with the stored base; equal fields leave nothing new to apply.
  return Known(server) && !(f == BaseFields(server));
}

bool TTimeAdjust::MaySend(int32_t server, const TAdjustFields& f) const {
  // A server without a base has nothing worth sending: it would publish 1899-12-30.
  return Known(server) && f == BaseFields(server) && RealBase(server) != 0;
}

TAdjustFields TTimeAdjust::CurrentFields(int32_t server) const {
  const TGameWeekTime g = TGameWeekTime::FromSeconds(env_.orv.GameSecondsOfWeek(server, env_.orv.CurrentTime()));
  return {g.Weekday, g.Hour, g.Minute};
}

// The current time is read once and written to both RealBase and RealLast, so the two are equal
// right after applying.
TDateTime TTimeAdjust::Apply(int32_t server, const TAdjustFields& f, bool correct500) {
  if (!Known(server)) return 0;
  int64_t ms = ToMs(env_.orv.CurrentTime());
  if (correct500) ms -= 500;
  const TDateTime t = FromMs(ms);
  TOrvTimeSystem& s = env_.orv.Servers[static_cast<size_t>(server)];
  s.RealBase = t;
  if (env_.playSoundEvent) env_.playSoundEvent(kUcManualSync);
  s.GameBase.Weekday = f.Weekday;
  s.GameBase.Hour = f.Hour;
  s.GameBase.Minute = f.Minute;
  s.RealLast = t;
  // A balloon needs both the global setting and a tray, and it stays up for 10000 ms. Otherwise
  // the same text goes through the notifier as a message.
  if (env_.globalBalloon && env_.tray)
    env_.tray->ShowBalloon(BalloonKind::Information, "Kronwel", kAdjustAppliedText, 10000);
  else
    env_.notifier.ShowMessage(kAdjustAppliedText, NoticeKind::Information);
  return t;
}

RemoteUpdateResult TTimeAdjust::Send(int32_t server, const TAdjustFields& f, TDateTime& lastUpdate) {
  // The spacing is measured on pcNow when it is given; otherwise the engine's current time minus
  // TimeAdjustOffset is used.
  const TDateTime now = env_.pcNow ? env_.pcNow() : env_.orv.CurrentTime() - env_.orv.TimeAdjustOffset;
  if (!RemoteUpdateAllowed(now, lastUpdate)) {
    env_.notifier.ShowMessage(kRemoteTooSoonText, NoticeKind::Error);
    return RemoteUpdateResult::TooSoon;
  }
  // The spacing check runs before the question, so a refused send never asks. A declined question
  // leaves lastUpdate untouched.
  if (!env_.notifier.Ask(kRemoteConfirmText, NoticeKind::Warning, QuestionButtons::YesNo))
    return RemoteUpdateResult::NotConfirmed;
  // For an unknown server the request is skipped, and the empty answer is reported like a failed
  // request.
  const DateTimeParts b = DecodeDateTime(RealBase(server));
  const std::string answer = Known(server) ? env_.orv.RequestRemoteUpdate(server, f.Weekday, f.Hour, f.Minute, b.year,
                                                                          b.month, b.day, b.hour, b.minute, b.second,
                                                                          b.millisecond)
                                           : std::string();
  if (answer.empty()) {
    env_.notifier.ShowMessage(kRemoteFailedText, NoticeKind::Error);
    return RemoteUpdateResult::Failed;
  }
  // Only an accepted send moves lastUpdate, and it moves to the time read before the question. The
  // 30 s spacing therefore runs from the check, not from the reply.
  lastUpdate = now;
  env_.notifier.ShowMessage(kRemoteDoneText, NoticeKind::Information);
  return RemoteUpdateResult::Sent;
}

}  // namespace kw
