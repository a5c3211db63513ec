/*
 * Drives the program's sounds through one process-wide Engine. InitSoundEngine fills the engine
 * and opens the back end; each play call stops what plays and starts one file; the clock's tick
 * hands the device back after a quiet spell. An event tries the user's own file from the settings
 * first, then the chosen set in res.lib, which SoundSets reads afresh for each lookup. Until
 * InitSoundEngine has found a device, every play call returns without sound.
 */
#include "clock/sound/u_soundeffect.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "common/ini_file.h"
#include "common/tick_path.h"
#include "common/windows_path.h"
#include "platform/user_notifier.h"

namespace kw {

// Indexed by event number. Index 15 is the land fee key, which File reads from the common section.
const std::array<const char*, kSoundEventCount> kSoundEventKeys = {
    "wSync",   "wSyncNoChange", "wManualSync", "wAlarm",     "wSignal",    "wRMBegin",
    "wRMEnd",  "wEMBegin",      "wEMEnd",      "wChaos1",    "wChaos2",    "wChaos3",
    "wChaos1Pre", "wChaos2Pre", "wChaos3Pre",  "wPay"};

const std::array<std::string TAppInfos::*, kUserSoundCount> kUserSoundFields = {
    &TAppInfos::UcSync,   &TAppInfos::UcSyncNoChange, &TAppInfos::UcManualSync,
    &TAppInfos::UcAlarm,  &TAppInfos::UcSignal,       &TAppInfos::UcRMBegin,
    &TAppInfos::UcRMEnd,  &TAppInfos::UcEMBegin,      &TAppInfos::UcEMEnd,
    &TAppInfos::UcChaos1, &TAppInfos::UcChaos2,       &TAppInfos::UcChaos3,
    &TAppInfos::UcChaos1Pre, &TAppInfos::UcChaos2Pre, &TAppInfos::UcChaos3Pre};

namespace {

constexpr const char* kSetsSection = "soundset";

struct Engine {
  std::string programFolder;
  const TAppInfos* settings = nullptr;
  UserNotifier* notifier = nullptr;
  std::unique_ptr<SoundOutput> output;
  std::function<void()> bell;
  bool device = false;
  std::chrono::steady_clock::time_point lastSound;  // a sound started or was heard playing
};

// A function-local static, so the engine exists on first use and every call here shares it.
Engine& State() {
  static Engine engine;
  return engine;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  // An empty name is refused before the file system is touched, and a failed check reads as no
  // file.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string ResLibPath(const std::string& programFolder) {
  return programFolder.empty() ? std::string() : programFolder + "/res.lib";
}

}  // namespace

bool InitSoundEngine(SoundEngineEnv env) {
  // An earlier back end is released first, so calling Init again never leaves two outputs open.
  CloseSoundEngine();
  Engine& e = State();
  e.programFolder = std::move(env.programFolder);
  e.settings = env.settings;
  e.notifier = env.notifier;
  e.bell = std::move(env.bell);
  e.output = env.output ? std::move(env.output) : MakeSdlSoundOutput();
  // A device counts only when the library starts and reports an open output. The back end is kept
  // either way, so Close can free it.
  e.device = e.output->Init() && e.output->WaveOutSupport();
  return e.device;
}

void CloseSoundEngine() {
  Engine& e = State();
  if (e.output) {
    e.output->Close();
    e.output->Free();
    e.output.reset();
  }
  e.device = false;
}

void StopSound() {
  Engine& e = State();
  if (e.device && e.output->WaveOutSupport()) e.output->Stop();
}

KW_TICK_PATH void ReleaseIdleSoundDevice(std::chrono::steady_clock::time_point now) {
  Engine& e = State();
  if (!e.device) return;
  // Each tick that sees a sound playing moves lastSound forward. With 5000 ms, a sound last seen
  // at t is released at the first tick at or after t + 5 s.
  if (e.output->Playing()) {
    e.lastSound = now;
    return;
  }
  if (now - e.lastSound >= kSoundDeviceGrace) e.output->ReleaseIdle();
}

bool PlaySoundFile(const std::string& fileName) {
  // Runs before any check, so a call whose file cannot start still silences the old sound.
  StopSound();
  Engine& e = State();
  const std::string path = ResolveInProgramFolder(e.programFolder, fileName);
  if (!e.device || !e.output->WaveOutSupport() || !IsFile(path)) return false;
  try {
    // Stamped before opening, so a short sound that ends between two ticks still counts its grace
    // from here.
    e.lastSound = std::chrono::steady_clock::now();
    return e.output->Open(path) && e.output->Play();
  } catch (...) {
    return false;
  }
}

void PlayBeep() {
  if (PlaySoundFile(kBeepFile)) return;
  // The bell rings only when the beep file did not start.
  if (const Engine& e = State(); e.bell) e.bell();
}

void PlaySoundEvent(int32_t event, int32_t soundSet) {
  const Engine& e = State();
  if (!e.settings || !e.settings->SEffect) return;
  const bool hasUserFile = event >= 0 && event < kUserSoundCount;
  RehearseSoundEvent(event, hasUserFile ? e.settings->*kUserSoundFields[event] : std::string(), soundSet);
}

void RehearseSoundEvent(int32_t event, const std::string& userFile, int32_t soundSet) {
  const Engine& e = State();
  try {
    // The user's file is tried only for events 0..14. When it does not start, the set's file plays
    // instead.
    if (event >= 0 && event < kUserSoundCount && PlaySoundFile(userFile)) return;
    const std::string file = SoundSetFile(e.programFolder, event, soundSet);
    if (!file.empty()) PlaySoundFile(file);
  } catch (const std::exception& error) {
    // A std::exception from either step is shown as information rather than leaving the caller;
    // without a notifier it is dropped.
    if (e.notifier) e.notifier->ShowMessage(error.what(), NoticeKind::Information);
  }
}

void ListSoundSets(std::vector<std::string>& list) {
  std::vector<std::string> names;
  if (ReadSoundSetNames(State().programFolder, names)) list = std::move(names);
}

std::string SoundSetPath(const std::string& programFolder, std::string_view value) {
  if (value.empty() || value.find('\0') != std::string_view::npos) return {};
  std::string relative(value);
  for (char& c : relative)
    if (c == '\\') c = '/';
  // "/x" and "C:/x" name files elsewhere; so do "//server/share" and "C:x".
  if (relative.front() == '/' || (relative.size() >= 2 && relative[1] == ':')) return {};
  std::string path = programFolder;
  int depth = 0;
  size_t start = 0;
  // Walks the parts, using <= so the part after the last slash counts too. Empty parts (from "//"
  // or a trailing slash) and "." are skipped. depth counts the parts appended, so ".." only
  // removes one of those: "a\..\b" gives folder/b, while "a/../.." returns empty.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string_view part(relative.data() + start, end - start);
    if (part == "..") {
      if (--depth < 0) return {};
      path.resize(path.rfind('/'));
    } else if (!part.empty() && part != ".") {
      ++depth;
      path.append("/").append(part);
    }
    start = end + 1;
  }
  // A value that ends at the folder itself, such as "." or "a/..", names no file.
  return depth > 0 ? path : std::string();
}

SoundSets::SoundSets(const std::string& programFolder) : programFolder_(programFolder) {
  const std::string resLib = ResLibPath(programFolder);
  // Without res.lib, ini_ stays null and count_ stays 0, so File and Names find nothing.
  if (!IsFile(resLib)) return;
  ini_ = std::make_unique<IniFile>(resLib);
  count_ = ini_->ReadInteger(kSetsSection, "Count", 0);
}

SoundSets::~SoundSets() = default;

std::string SoundSets::File(int32_t event, int32_t soundSet) const {
  if (!ini_ || soundSet < 0 || soundSet >= count_ || event < 0 || event >= kSoundEventCount) return {};
  const std::string value =
      event == kPaySoundEvent
          ? ini_->ReadString(kSetsSection, "wPay", "")
          : ini_->ReadString(kSetsSection + std::to_string(int64_t{soundSet} + 1), kSoundEventKeys[event], "");
  return SoundSetPath(programFolder_, value);
}

bool SoundSets::Names(std::vector<std::string>& names) const {
  // Returns before clear, so the caller's list survives a missing or empty res.lib.
  if (!ini_ || count_ < 1) return false;
  names.clear();
  for (int32_t k = 1; k <= std::min(count_, kMaxListedSoundSets); ++k)
    names.push_back(ini_->ReadString(kSetsSection + std::to_string(k), "name", "(NoName)"));
  return true;
}

std::string SoundSetFile(const std::string& programFolder, int32_t event, int32_t soundSet) {
  return SoundSets(programFolder).File(event, soundSet);
}

bool ReadSoundSetNames(const std::string& programFolder, std::vector<std::string>& names) {
  return SoundSets(programFolder).Names(names);
}

}  // namespace kw
