// The sound events' lookup (user file, then res.lib) and the rules of res.lib, on a back end
// that records what it is asked to play.
#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>

#include "clock/sound/u_soundeffect.h"
#include "tests/support/sound_support.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using test::SoundCalls;

// SoundSetPath joins a value onto the program folder. It turns backslashes into slashes, drops "."
// parts and doubled separators, and resolves ".." inside the value. It returns an empty string
// when the value is empty, resolves to the folder itself, climbs above it, or is rooted, UNC or
// drive-lettered, including the drive-relative "c:x.wav". For example, "a/../../b.wav" ends one
// level above "/prog" and is refused.
TEST(SoundSetPath, StaysInsideTheProgramFolder) {
  const struct {
    const char* value;
    const char* expected;  // relative to the folder; nullptr: refused
  } cases[] = {
      {"a.wav", "a.wav"},
      {"sound\\chime\\a.wav", "sound/chime/a.wav"},
      {"./a/./b.wav", "a/b.wav"},
      {"a//b.wav", "a/b.wav"},
      {"a/../b.wav", "b.wav"},
      {"", nullptr},
      {".", nullptr},
      {"a/..", nullptr},
      {"../b.wav", nullptr},
      {"a/../../b.wav", nullptr},
      {"..\\..\\etc\\passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"\\\\server\\share\\x.wav", nullptr},
      {"C:\\Windows\\Media\\chimes.wav", nullptr},
      {"c:x.wav", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A nullptr expectation becomes the empty string, so refusal is checked as an empty result.
    // Otherwise the expected value is "/prog/" plus the normalised relative path.
    EXPECT_EQ(SoundSetPath("/prog", c.value), c.expected ? std::string("/prog/") + c.expected : std::string());
  }
}

// Builds a program folder holding two set subfolders, files that begin with "RIFF", one damaged
// file and a res.lib, then starts the engine on a recording back end. The engine is given pointers
// to infos and notifier, and the back end shares calls, so each test steers the engine through
// these members.
class SoundEvents : public ::testing::Test {
 protected:
  SoundEvents() {
    // The outside file sits beside the temp folder rather than in it, and is named after that
    // folder. res.lib reaches it both by absolute path (wSignal) and by "../" (wRMBegin), and
    // neither may play.
    const std::string outside = fs::path(dir.path()).parent_path() / ("outside-" + fs::path(dir.path()).filename().string() + ".wav");
    outsideFile = outside;
    test::WriteBytes(outsideFile, "RIFF");
    prog = dir.File("prog");
    fs::create_directories(prog + "/set1");
    fs::create_directories(prog + "/set2");
    for (const char* f : {"set1/sync.wav", "set1/alarm.wav", "set2/sync.wav", "pay.wav", "user.wav", "無音.wav"})
      test::WriteBytes(prog + "/" + f, "RIFF");
    // bad.wav does not begin with "RIFF". The case "a file the library refuses falls back" relies
    // on it failing to open.
    test::WriteBytes(prog + "/bad.wav", "BAD damaged");
    // [soundset] holds Count and the shared wPay. [soundset1] has a name and keys with a slash, a
    // backslash, an absolute path, a climbing path and an empty value. [soundset2] has only wSync
    // and no name. Set index 0 in calls reads [soundset1].
    test::WriteWindowsFile(prog + "/res.lib",
                           "[soundset]\nCount=2\nwPay=pay.wav\n\n"
                           "[soundset1]\nname=チャイム\nwSync=set1/sync.wav\nwAlarm=set1\\alarm.wav\n"
                           "wSignal=" + outsideFile + "\nwRMBegin=../" + fs::path(outsideFile).filename().string() +
                           "\nwChaos1=\n\n"
                           "[soundset2]\nwSync=set2/sync.wav\n");
    calls = std::make_shared<SoundCalls>();
    // Init expects InitSoundEngine to return whatever calls->device holds, so the device-less test
    // can call it again after setting device to false.
    Init();
  }
  // The engine is closed in the destructor body, before the members it points to (infos, notifier,
  // calls) are destroyed.
  ~SoundEvents() override {
    CloseSoundEngine();
    fs::remove(outsideFile);
  }
  void Init() {
    EXPECT_EQ(InitSoundEngine({.programFolder = prog,
                               .settings = &infos,
                               .notifier = &notifier,
                               .output = std::make_unique<test::RecordingSoundOutput>(calls)}),
              calls->device);
  }
  // Cuts the folder and its slash off the newest played path, so expectations stay relative. With
  // nothing played it returns "", which matches cases that expect silence.
  std::string Last() const {
    const auto played = calls->Played();
    return played.empty() ? std::string() : played.back().substr(prog.size() + 1);
  }

  test::TempDir dir;
  std::string prog, outsideFile;
  TAppInfos infos;
  test::RecordingNotifier notifier;
  std::shared_ptr<SoundCalls> calls;
};

TEST_F(SoundEvents, UserFileFirstThenTheSet) {
  const struct {
    const char* name;
    int event, set;
    bool seffect;
    const char* userFile;  // relative to the program folder, "" for none
    const char* played;    // "" for nothing
  } cases[] = {
      {"the set's file", 0, 0, true, "", "set1/sync.wav"},
      {"the second set", 0, 1, true, "", "set2/sync.wav"},
      {"the user's file wins", 0, 0, true, "user.wav", "user.wav"},
      {"a silent user file never reaches the set", 0, 0, true, "無音.wav", "無音.wav"},
      {"a missing user file falls back", 0, 0, true, "missing.wav", "set1/sync.wav"},
      {"a file the library refuses falls back", 0, 0, true, "bad.wav", "set1/sync.wav"},
      {"SEffect off: nothing, user file or not", 0, 0, false, "user.wav", ""},
      {"SEffect off, no user file", 0, 0, false, "", ""},
      {"backslashes in res.lib", 3, 0, true, "", "set1/alarm.wav"},
      {"land fee from wPay, first set", 15, 0, true, "", "pay.wav"},
      {"land fee from wPay, second set", 15, 1, true, "", "pay.wav"},
      {"land fee with a set beyond Count", 15, 2, true, "", ""},
      {"set equal to Count", 0, 2, true, "", ""},
      {"set beyond Count keeps the user file", 0, 7, true, "user.wav", "user.wav"},
      {"negative set", 0, -1, true, "", ""},
      {"absolute path in res.lib", 4, 0, true, "", ""},
      {"path climbing out of the folder", 5, 0, true, "", ""},
      {"empty value", 9, 0, true, "", ""},
      {"missing key", 10, 0, true, "", ""},
      {"missing key in the second set", 3, 1, true, "", ""},
      {"event 16", 16, 0, true, "", ""},
      {"event -1", -1, 0, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls->calls.clear();
    infos.SEffect = c.seffect;
    // kUserSoundFields maps an event to a member pointer of TAppInfos. The guard skips events that
    // have no such field, such as -1.
    if (c.event >= 0 && c.event < kUserSoundCount)
      infos.*kUserSoundFields[c.event] = *c.userFile ? prog + "/" + c.userFile : std::string();
    PlaySoundEvent(c.event, c.set);
    EXPECT_EQ(Last(), c.played);
    // At most one file plays per event, so a fallback never plays a second sound after the first.
    EXPECT_LE(calls->Played().size(), 1u);
    // Clearing the field keeps this case's user file from reaching a later case for the same
    // event.
    if (c.event >= 0 && c.event < kUserSoundCount) infos.*kUserSoundFields[c.event] = "";
  }
  // No case raises a notice, not even the refused bad.wav.
  EXPECT_TRUE(notifier.notices.empty());
}

TEST_F(SoundEvents, EveryEventHasItsOwnUserFileAndKey) {
  for (int event = 0; event < kUserSoundCount; ++event) {
    SCOPED_TRACE(event);
    infos.*kUserSoundFields[event] = prog + "/user.wav";
    calls->calls.clear();
    for (int other = 0; other < kUserSoundCount; ++other) {
      // Set 5 is beyond Count=2. Because only the user file can sound there, setting one field at
      // a time shows that each event reads only its own field.
      PlaySoundEvent(other, 5);  // no such set: only the user file can sound
      EXPECT_EQ(calls->Played().size(), other == event ? 1u : 0u) << other;
      calls->calls.clear();
    }
    infos.*kUserSoundFields[event] = "";
  }
  // The rewritten res.lib gives every key its event number as its value, and gives wPay the number
  // 15. Each event then has to map to its own key.
  test::WriteWindowsFile(prog + "/res.lib", [] {
    std::string text = "[soundset]\nCount=1\nwPay=15\n[soundset1]\n";
    for (int e = 0; e < kUserSoundCount; ++e)
      text += std::string(kSoundEventKeys[e]) + "=" + std::to_string(e) + "\n";
    return text;
  }());
  // SoundSetFile reads the res.lib written after the engine started.
  for (int e = 0; e < kSoundEventCount; ++e) EXPECT_EQ(SoundSetFile(prog, e, 0), prog + "/" + std::to_string(e));
}

TEST_F(SoundEvents, ANewSoundStopsThePreviousAndDirectPlaysIgnoreSEffect) {
  infos.SEffect = false;
  EXPECT_TRUE(PlaySoundFile(prog + "/user.wav"));
  EXPECT_FALSE(PlaySoundFile(prog + "/missing.wav"));
  EXPECT_FALSE(PlaySoundFile(""));
  infos.SEffect = true;
  PlaySoundEvent(0, 0);
  PlaySoundEvent(15, 0);
  // PlaySoundFile ignores SEffect and reports whether the file opened. Every attempt logs "stop"
  // first, even for an empty name.
  const std::vector<std::string> expected = {
      "stop", "open " + prog + "/user.wav", "play " + prog + "/user.wav",
      "stop",  // a missing file still stops the sound
      "stop",
      "stop", "stop", "open " + prog + "/set1/sync.wav", "play " + prog + "/set1/sync.wav",
      "stop", "open " + prog + "/pay.wav", "play " + prog + "/pay.wav"};
  EXPECT_EQ(calls->calls, expected);
}

// The device is kept while a sound plays and for a grace after it, so the next sound starts
// at once; then it is let go.
TEST_F(SoundEvents, TheDeviceIsKeptForAGraceAfterASound) {
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(PlaySoundFile(prog + "/user.wav"));
  calls->calls.clear();
  calls->playing = true;
  // The grace is counted from the last check that found the sound still playing (10 graces), not
  // from when it started. So half a grace later nothing is released, and a full grace later the
  // device is.
  ReleaseIdleSoundDevice(t0 + 10 * kSoundDeviceGrace);  // a long sound still plays
  calls->playing = false;
  ReleaseIdleSoundDevice(t0 + 10 * kSoundDeviceGrace + kSoundDeviceGrace / 2);
  EXPECT_TRUE(calls->calls.empty());
  ReleaseIdleSoundDevice(t0 + 11 * kSoundDeviceGrace);
  EXPECT_EQ(calls->calls, std::vector<std::string>{"release"});
}

// RehearseSoundEvent takes an event, the dialog's file and a set, and ignores SEffect and the
// stored UcSync. An empty file falls back to set index 1's wSync, and a given file plays as it is.
TEST_F(SoundEvents, RehearsalPlaysTheDialogsChoicesWhateverTheSwitch) {
  infos.SEffect = false;
  infos.UcSync = prog + "/user.wav";
  RehearseSoundEvent(0, "", 1);
  EXPECT_EQ(Last(), "set2/sync.wav");
  RehearseSoundEvent(0, prog + "/無音.wav", 1);
  EXPECT_EQ(Last(), "無音.wav");
}

// Without a device, InitSoundEngine returns false and nothing reaches the back end, not even
// StopSound. ListSoundSets still reads res.lib, and the unnamed second set is listed as
// "(NoName)".
TEST_F(SoundEvents, WithoutAnOutputDeviceNothingPlaysButTheSetsAreListed) {
  calls->device = false;
  Init();
  calls->calls.clear();
  infos.UcSync = prog + "/user.wav";
  EXPECT_FALSE(PlaySoundFile(prog + "/user.wav"));
  PlaySoundEvent(0, 0);
  StopSound();
  EXPECT_TRUE(calls->calls.empty());
  std::vector<std::string> names;
  ListSoundSets(names);
  EXPECT_EQ(names, (std::vector<std::string>{"チャイム", "(NoName)"}));

  CloseSoundEngine();
  calls->device = true;
  // Setting device back to true does not restart playing once the engine is closed.
  EXPECT_FALSE(PlaySoundFile(prog + "/user.wav")) << "played after the engine was closed";
}

// ".\\USER.WAV" plays user.wav and "set1\\Alarm.wav" plays set1/alarm.wav, so backslashes and "./"
// are accepted and letter case is not matched. Events, rehearsals and direct plays all resolve
// names this way.
TEST_F(SoundEvents, RelativeNamesAreFoundInTheProgramFolderForEveryCaller) {
  // A working directory with a file of the same name must not be what plays.
  test::TempDir work;
  test::WriteBytes(work.File("無音.wav"), "RIFF");
  const fs::path before = fs::current_path();
  fs::current_path(work.path());
  infos.SEffect = true;
  const struct {
    const char* value;  // as kronwel.ini, the sound dialog or an .orvcu file from Windows holds it
    const char* played;
  } cases[] = {{"無音.wav", "無音.wav"}, {".\\USER.WAV", "user.wav"}, {"set1\\Alarm.wav", "set1/alarm.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    infos.UcAlarm = c.value;
    calls->calls.clear();
    PlaySoundEvent(3, 1);  // the second set has no alarm: only the user file can sound
    EXPECT_EQ(Last(), c.played) << "the user's event sound";
    RehearseSoundEvent(3, c.value, 0);
    EXPECT_EQ(Last(), c.played) << "the sound dialog's rehearsal";
    EXPECT_TRUE(PlaySoundFile(c.value)) << "the sound dialog's play button";
    EXPECT_EQ(Last(), c.played);
  }
  // The working directory belongs to the whole process, so it is restored for the tests that
  // follow.
  fs::current_path(before);
  infos.UcAlarm.clear();
}

// PlayBeep ignores SEffect. With a device it plays kBeepFile if that file exists and rings the
// bell otherwise. Without a device it only rings the bell.
TEST_F(SoundEvents, TheBeepPlaysThroughTheEngineAndTheBellOnlyWithoutADevice) {
  int bells = 0;
  auto init = [&](bool device) {
    calls->device = device;
    ASSERT_EQ(InitSoundEngine({.programFolder = prog, .settings = &infos, .notifier = &notifier,
                               .output = std::make_unique<test::RecordingSoundOutput>(calls),
                               .bell = [&bells] { ++bells; }}),
              device);
    calls->calls.clear();
  };
  infos.SEffect = false;  // the beep stands in for the system's, which no switch silences
  init(true);
  PlayBeep();
  EXPECT_EQ(bells, 1) << "no beep file yet";
  fs::create_directories(prog + "/sound");
  test::WriteBytes(prog + "/" + kBeepFile, "RIFF");
  PlayBeep();
  EXPECT_EQ(Last(), kBeepFile);
  EXPECT_EQ(bells, 1);
  init(false);
  PlayBeep();
  EXPECT_TRUE(calls->Played().empty());
  EXPECT_EQ(bells, 2);
}

// ListSoundSets leaves the list untouched when res.lib is missing or Count is missing, zero,
// negative or not a number. Otherwise it replaces the list with one name per set, using "(NoName)"
// where a section or name is absent. Section and key names match regardless of case, and spaces
// and quotes around a value are trimmed.
TEST_F(SoundEvents, ListingLeavesTheListWithoutSets) {
  const struct {
    const char* name;
    const char* resLib;  // nullptr: no file
    std::vector<std::string> expected;
  } cases[] = {
      {"no res.lib", nullptr, {"old"}},
      {"Count 0", "[soundset]\nCount=0\n[soundset1]\nname=a\n", {"old"}},
      {"Count missing", "[soundset1]\nname=a\n", {"old"}},
      {"Count negative", "[soundset]\nCount=-3\n", {"old"}},
      {"Count not a number", "[soundset]\nCount=two\n", {"old"}},
      {"sets without sections", "[soundset]\nCount=2\n", {"(NoName)", "(NoName)"}},
      {"names as written", "[SOUNDSET]\ncount=1\n[SoundSet1]\nNAME= \"ボイス\" \n", {"ボイス"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(prog + "/res.lib");
    if (c.resLib) test::WriteWindowsFile(prog + "/res.lib", c.resLib);
    std::vector<std::string> names = {"old"};
    ListSoundSets(names);
    EXPECT_EQ(names, c.expected);
  }
  // A damaged Count does not make the list endless.
  test::WriteWindowsFile(prog + "/res.lib", "[soundset]\nCount=2147483647\n");
  std::vector<std::string> names;
  ListSoundSets(names);
  EXPECT_EQ(names.size(), static_cast<size_t>(kMaxListedSoundSets));
  // A set index far beyond any section gives an empty path rather than an error.
  EXPECT_EQ(SoundSetFile(prog, 0, 2147483646), "");
}

}  // namespace
}  // namespace kw
