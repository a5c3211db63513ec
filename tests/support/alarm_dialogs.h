// What the tests of the alarm dialogs share: alarm records, and the alarm editor's
// surroundings (a program folder with its servers and schedule, a clock, the game time).
#pragma once

#include <QPixmap>
#include <QString>
#include <cstdint>
#include <memory>

#include "clock/alarms/f_alarmsetupdlg.h"
#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_alarmrecord.h"
#include "common/clock.h"
#include "tests/support/test_support.h"

namespace kw::test {

inline AList Record(const char* caption, int32_t server, int32_t week, int32_t h, int32_t m) {
  AList r;
  r.Caption = caption;
  r.Server = server;
  r.Week = week;
  r.H = h;
  r.M = m;
  return r;
}

// The editor's surroundings, made once for all tests of a program (MakeEditorEnv).
class AlarmEditorFixture {
 protected:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<TOrvTime> orv_;
  AlarmEditorEnv env_;

  // Three servers, the second (the game client's) at 地の日 10:00 at 14:00; now is 14:05:30.
  void MakeEditorEnv() {
    dir_ = std::make_unique<TempDir>();
    WriteWindowsFile(dir_->File("httpctrl.cfg"),
                     "[ServerInfo]\nServers=3\n"
                     "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                     "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n"
                     "[ServerInfo3]\nServerName=エリス\nHTMLHead3=Eris:\n");
    // A well-formed entry that ends after midnight, a missing key, a cut-off entry; the user's
    // file adds an every-day entry that ends at 24:05.
    WriteWindowsFile(dir_->File("eventsys.cfg"),
                     "[EventSchedule]\nCount=3\nES1=@6200025" "17深夜の狩り\nES3=@3x\n");
    WriteWindowsFile(dir_->File("eventuser.cfg"), "[UserEventSchedule]\nCount=1\nES1=@7233024" "05毎晩\n");
    clock_ = std::make_unique<ManualClock>(At(2026, 5, 3, 14, 5, 30));
    orv_ = std::make_unique<TOrvTime>(dir_->path(), *clock_);
    for (TOrvTimeSystem& s : orv_->Servers) s.RealBase = At(2026, 5, 3, 14, 0);
    orv_->Servers[1].GameBase = {2, 10, 0, 0};
    env_ = {.orv = orv_.get(),
            .selectedGameServer = [] { return 1; },
            .schedule = LoadEventSchedule(dir_->path(), nullptr),
            .programFolder = dir_->path(),
            .panel = QPixmap(QString::fromUtf8(KRONWEL_DATA "/skins/standard/panel.jpg"))};
  }
};

}  // namespace kw::test
