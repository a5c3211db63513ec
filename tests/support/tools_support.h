// What the tests of the tool windows share: a program folder with two servers and the mini
// timer's sounds, a sound engine that records what it plays, and a manual clock with the
// server table on it.
#pragma once

#include <QtTest>
#include <memory>

#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_appinfos.h"
#include "clock/sound/u_soundeffect.h"
#include "common/clock.h"
#include "tests/support/sound_support.h"
#include "tests/support/test_support.h"

namespace kw::test {

class ToolsFixture {
 protected:
  std::unique_ptr<TempDir> dir_;
  ManualClock clock_;
  std::unique_ptr<TOrvTime> orv_;
  RecordingNotifier notifier_;
  std::shared_ptr<SoundCalls> sounds_;

  // Two servers; server 1 shows 水の日 09:30:00 at the clock's time, server 0 天の日 00:00.
  void StartAt(TDateTime now) {
    clock_.Set(now);
    orv_ = std::make_unique<TOrvTime>(dir_->path(), clock_);
    orv_->Servers[0].RealBase = now;
    orv_->Servers[0].GameBase = {};
    orv_->Servers[1].RealBase = now;
    orv_->Servers[1].GameBase = {3, 9, 30, 0};
  }

  // Before each test: a fresh folder and sound engine, the clock on a Friday at 20:00.
  void SetUpTools() {
    dir_ = std::make_unique<TempDir>();
    WriteWindowsFile(dir_->File("httpctrl.cfg"),
                     "[ServerInfo]\nServers=2\n"
                     "[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n"
                     "[ServerInfo2]\nServerName=ポーラ\nHTMLHead3=Pola:\n");
    for (const char* f : {"tms1.kws", "tms2.kws", "tms3.kws"}) WriteBytes(dir_->File(f), "RIFF");
    sounds_ = std::make_shared<SoundCalls>();
    TAppInfos unused;
    QVERIFY(InitSoundEngine({.programFolder = dir_->path(),
                             .settings = &unused,
                             .notifier = &notifier_,
                             .output = std::make_unique<RecordingSoundOutput>(sounds_),
                             .bell = {}}));
    notifier_.notices.clear();
    StartAt(At(2026, 12, 11, 20, 0));  // a Friday
  }
  void TearDownTools() {
    CloseSoundEngine();
    orv_.reset();
  }
};

}  // namespace kw::test
