// What the manual clock adjustment decides without a window: the carries between the game
// weekday, hour and minute fields, making the shown game time a server's new time base at the
// moment of the click, taking a server's current game time, and sending a base to the clock
// server no more often than every 30 seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/datetime.h"

namespace kw {

class Tray;
class TOrvTime;
class UserNotifier;

// The game time the dialog shows.
struct TAdjustFields {
  int32_t Weekday = 0;  // 0..6
  int32_t Hour = 0;     // 0..23 (the up-down may step to -1 or 24)
  int32_t Minute = 0;   // 0..59 (the up-down may step to -1 or 60)
  bool operator==(const TAdjustFields&) const = default;
};

// Carries a minute of -1 or 60 into the hour and an hour of -1 or 24 into the weekday (the
// week wraps round).
TAdjustFields CarryAdjustFields(TAdjustFields f);

// The server the dialog opens on: FServer when it names a server, the game client's server
// for kAllServers and kClientServer, else the first. Always a server that exists (0 when there
// is none).
int32_t InitialAdjustServer(int32_t fServer, int32_t serverCount, int32_t selectedGameServer);

// "yyyy/mm/dd hh:nn:ss zzz".
std::string FormatRealBase(TDateTime t);

// Sending again is refused while fewer than 30 whole seconds have passed since the last
// accepted send, or when that lies in the future.
constexpr int32_t kRemoteUpdateSpacingSeconds = 30;
bool RemoteUpdateAllowed(TDateTime now, TDateTime lastUpdate);

inline constexpr const char* kAdjustAppliedText = "時刻情報が更新されました";
inline constexpr const char* kRemoteTooSoonText = "時計サーバの更新は、30秒以上の間隔をあけてください。";
inline constexpr const char* kRemoteConfirmText =
    "Kronwel時計サーバの基準データを更新します。\r\nこの変更により、他のKronwel利用者の時計も随時更新されます。\r\n\r\n"
    "間違った基準データを送らないよう、十分注意してください。\r\n\r\nこの新しい基準データを送信しますか？";
inline constexpr const char* kRemoteDoneText =
    "Kronwel時計サーバが更新されました。\r\nこの変更により、他のKronwel利用者の時計も随時更新されます。";
inline constexpr const char* kRemoteFailedText =
    "サーバーが正常に応答しません。\r\n\r\n障害が起きているか、メンテナンス中の可能性がありますので、"
    "しばらくしてから再度送ってみて下さい。";

// Sound event 2: the clock was set by hand.
constexpr int32_t kUcManualSync = 2;

// What the adjustment needs from the clock.
struct TimeAdjustEnv {
  TOrvTime& orv;
  UserNotifier& notifier;
  Tray* tray = nullptr;  // balloons when set and globalBalloon is on
  bool globalBalloon = true;
  std::function<void(int32_t)> playSoundEvent;
  // The PC's own clock (without the SNTP correction), for the spacing of remote updates.
  std::function<TDateTime()> pcNow;
};

enum class RemoteUpdateResult { TooSoon, NotConfirmed, Failed, Sent };

// The adjustment of one server at a time, acting on the engine's time bases directly.
class TTimeAdjust {
 public:
  explicit TTimeAdjust(TimeAdjustEnv env) : env_(std::move(env)) {}

  int32_t ServerCount() const;
  // The server's base as fields (an unknown server gives zeros).
  TAdjustFields BaseFields(int32_t server) const;
  TDateTime RealBase(int32_t server) const;
  // Whether the fields differ from the base: applying is offered then, sending is not.
  bool MayApply(int32_t server, const TAdjustFields& f) const;
  // Sending is offered for a base that was applied (the fields equal it) and exists.
  bool MaySend(int32_t server, const TAdjustFields& f) const;

  // The server's current game time as fields.
  TAdjustFields CurrentFields(int32_t server) const;

  // Makes the fields the server's game time at this moment (500 ms earlier with correct500),
  // plays the manual-sync sound and tells the user. Returns the new real base; 0 for an
  // unknown server (nothing changes then).
  TDateTime Apply(int32_t server, const TAdjustFields& f, bool correct500);

  // Sends the server's base with the fields' game time to the clock server: refused within
  // 30 s of the last accepted send, asked first, and lastUpdate set when it was accepted.
  RemoteUpdateResult Send(int32_t server, const TAdjustFields& f, TDateTime& lastUpdate);

 private:
  bool Known(int32_t server) const;
  TimeAdjustEnv env_;
};

}  // namespace kw
