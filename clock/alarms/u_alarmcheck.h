// Decides when the clock announces something and how: the user's game-time alarms with their
// pre-notices, the time signal at every full game hour, the chaos alarms, the land-use
// deadline notice and the maintenance alert. Nothing here has a window; the announcements go
// to an AlarmAnnouncer, which the clock window answers with its popups, tray and sounds.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clock/face/abitmap.h"
#include "clock/settings/u_alarmrecord.h"
#include "common/datetime.h"
#include "platform/tray.h"

namespace kw {

class TOrvTime;
struct TAppInfos;
struct AList;
struct HList;

// What an announcement's balloon is: an alarm, a pre-notice or a chaos boundary may be
// acknowledged or put off; one beside its popup goes out only as a desktop notification (which
// reaches a full-screen game); a maintenance alert concerns every player; a report only tells.
enum class BalloonUse { Report, Maintenance, Alarm, AlarmBesidePopup };

// Where the evaluation's announcements go.
class AlarmAnnouncer {
 public:
  virtual ~AlarmAnnouncer() = default;
  // Each sound stops the one that plays.
  virtual void PlaySoundFile(const std::string& path) = 0;
  virtual void PlaySoundEvent(int32_t event) = 0;  // with the sound set of the settings
  virtual void Beep() = 0;
  // The alarm popup for the record at index of the alarm list.
  virtual void ShowAlarmPopup(int32_t index) = 0;
  virtual void ShowPreAlarmPopup(int32_t index, const std::string& label) = 0;
  // background: the name of the popup's bitmap resource.
  virtual void ShowChaosPopup(const std::string& message, const std::string& background) = 0;
  virtual void ShowLandPopup(const QImage& picture) = 0;
  // A balloon keeps the display time last set on the tray icon. An alarm's follows the sound
  // it plays.
  virtual void ShowBalloon(BalloonKind kind, const std::string& title, const std::string& text, BalloonUse use) = 0;
};

// Sound events of the announcements.
constexpr int32_t kSoundAlarm = 3, kSoundSignal = 4, kSoundRMBegin = 5, kSoundRMEnd = 6, kSoundEMBegin = 7,
                  kSoundEMEnd = 8;

// Seconds of a chaos pre-notice choice: 0 none, then 60, 180, 300, 600, 1800; any other
// choice gives 0.
int32_t ChaosPreNoticeSeconds(int32_t choice);

// One line of the land deadline notice.
struct LandNoticeLine {
  std::string text;
  TColor color = 0;
  bool operator==(const LandNoticeLine&) const = default;
};

// The lines for the land plots whose deadline has passed, is today, is 1-3 days away or
// exactly a week away, in list order.
std::vector<LandNoticeLine> LandNoticeLines(const std::vector<HList>& lands, TDateTime today);
// The notice picture: the land popup's background with as many lines as fit.
QImage LandNoticePicture(const std::vector<LandNoticeLine>& lines);

class TAlarmCheck {
 public:
  // selectedGameServer: the server the game client is set to, asked at every evaluation.
  // Relative sound file names of the alarms are looked for in programFolder.
  TAlarmCheck(const TOrvTime& orv, TAppInfos& settings, AlarmAnnouncer& out,
              std::function<int32_t()> selectedGameServer, std::string programFolder);

  // At the clock's first showing: no time signal heard yet, chaos boundaries counted from now.
  void Start();

  // Alarms, pre-notices and the time signal; once per second.
  void CheckAlarms();
  // Chaos alarms and their pre-notices; once per second, after CheckAlarms.
  void CheckChaosAlarms();
  // The land deadline notice; on a new date and at start-up.
  void CheckLandDeadlines();
  // The maintenance balloon and sound when the state changed (-1 regular, 1..10 temporary, 0
  // none).
  void MaintenanceAlert(int32_t oldState, int32_t newState);

  int32_t LastSignalHour = kNotEvaluated;  // game hour of the time signal's server at the previous pass
  TDateTime ChaosCheckTime = 0;  // the previous chaos evaluation, whole seconds
  int32_t PopupAlarmIndex = 0;   // the alarm shown by the alarm popup

  // Two passes at least this far apart (either way) mean the computer slept or the clock was
  // set: what lies between them is no longer announced (one balloon lists the alarms and chaos
  // boundaries that fell there), and what is due at the present minute is announced whatever
  // minute the previous pass saw. Passes closer together mean a tick held up for a moment: the
  // game minutes it passed over are announced late.
  static constexpr int64_t kJumpMs = 60000;

 private:
  int32_t ServerOf(int32_t server);
  std::string SoundPath(const std::string& file) const;
  void AnnounceChaos(int32_t k, bool preNotice);
  // The balloon that lists what fell between two passes a sleep or a jump apart.
  void ReportSleptThrough(TDateTime from, TDateTime to);

  // The last pre-notice of each list position, for which alarm and when: a pre-notice whose
  // lead is not a whole number of game minutes finds the alarm's minute ahead in two
  // successive game minutes when a pass came late, and is announced in the first only.
  struct PreNoticeMark {
    int32_t server = 0, week = 0, h = 0, m = 0, preCall = 0;
    TDateTime at = 0;
  };
  bool AlreadyPreNoticed(int32_t p, const AList& a, int32_t server, TDateTime now);

  const TOrvTime& orv_;
  TAppInfos& settings_;
  AlarmAnnouncer& out_;
  std::function<int32_t()> selectedGameServer_;
  std::string programFolder_;
  TDateTime lastAlarmPass_ = 0;
  TDateTime lastChaosPass_ = 0;
  std::vector<PreNoticeMark> preNoticed_;
};

}  // namespace kw
