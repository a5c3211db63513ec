// How soon a sound starts: from PlaySoundFile to the first mixed samples of the sound handed
// to the output, after a quiet spell (the device closed) and while the device is kept open
// between sounds. With SDL's disk driver, and with a PulseAudio server on a null sink that
// this benchmark starts on a private runtime folder, with a listener on the sink's monitor.
// Prints figures, checks nothing.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "clock/settings/u_appinfos.h"
#include "clock/sound/u_soundeffect.h"
#include "tests/support/desktop.h"
#include "tests/support/sound_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

std::atomic<int64_t> g_heardNs{0};  // when the first non-silent buffer was mixed, 0 until then

void PostMix(void*, Uint8* stream, int length) {
  if (g_heardNs.load() != 0) return;
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  for (int i = 0; i < length / 2; ++i)
    if (samples[i] != 0) {
      g_heardNs = Steady::now().time_since_epoch().count();
      return;
    }
}

// Milliseconds from the call to the first mixed samples of the sound; -1 when none came.
double StartLatencyMs(const std::string& file) {
  g_heardNs = 0;
  Mix_SetPostMix(PostMix, nullptr);  // while the device is open; again once it is opened
  const auto start = Steady::now();
  if (!kw::PlaySoundFile(file)) return -1;
  Mix_SetPostMix(PostMix, nullptr);
  while (g_heardNs.load() == 0 && Steady::now() - start < 2s) std::this_thread::sleep_for(100us);
  const int64_t heard = g_heardNs.load();
  return heard == 0 ? -1 : std::chrono::duration<double, std::milli>(Steady::time_point(Steady::duration(heard)) - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void Measure(const char* name, const std::string& tone) {
  kw::TAppInfos settings;
  if (!kw::InitSoundEngine({.programFolder = {}, .settings = &settings, .notifier = nullptr, .output = nullptr})) {
    std::printf("%-22s no output device: nothing measured\n", name);
    return;
  }
  std::vector<double> first, open;
  for (int round = 0; round < 5; ++round) {
    // Quiet long enough for the device to be let go.
    kw::StopSound();
    kw::ReleaseIdleSoundDevice(Steady::now() + kw::kSoundDeviceGrace);
    first.push_back(StartLatencyMs(tone));
    for (int ring = 0; ring < 5; ++ring) {  // the mini timer's rings, a second apart
      std::this_thread::sleep_for(1s);
      kw::ReleaseIdleSoundDevice();
      open.push_back(StartLatencyMs(tone));
    }
  }
  std::printf("%-22s first sound %6.1f ms median, %6.1f ms max  (target: under 30 ms)\n", name, Median(first),
              *std::max_element(first.begin(), first.end()));
  std::printf("%-22s device open %6.1f ms median, %6.1f ms max  (target: under 5 ms)\n", name, Median(open),
              *std::max_element(open.begin(), open.end()));
  kw::CloseSoundEngine();
}

}  // namespace

int main() {
  kw::test::TempDir dir;
  const std::string tone = dir.File("tone.wav");
  kw::test::WriteBytes(tone, kw::test::SquareWav(880, 0.2));

  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", dir.File("disk.raw").c_str(), 1);
  Measure("SDL disk driver", tone);

  // A PulseAudio server of our own with a null sink, reached through its private socket.
  const std::string runtime = dir.File("pulse-runtime");
  std::filesystem::create_directories(runtime);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("HOME", dir.path().c_str(), 1);
  kw::test::Process pulse({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                           "--disable-shm", "-L", "module-native-protocol-unix", "-L", "module-null-sink",
                           "--log-target=stderr", "--log-level=error"});
  const std::string socket = runtime + "/pulse/native";
  if (!kw::test::WaitFor([&] { return std::filesystem::exists(socket); }, 10s)) {
    std::printf("%-22s no PulseAudio server came up: nothing measured\n", "PulseAudio null sink");
    return 0;
  }
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  // An idle null sink renders in two-second blocks and takes a new stream's latency only at
  // the next block, which a sound card does not do; a listener with a short latency keeps its
  // blocks short, as a device's own timing would.
  kw::test::Process listener({"parec", "--latency-msec=10", "-d", "null.monitor", "--file-format=wav", "/dev/null"});
  std::this_thread::sleep_for(1s);
  Measure("PulseAudio null sink", tone);
  return 0;
}
