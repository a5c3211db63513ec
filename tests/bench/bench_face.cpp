// Figures of the clock face, printed beside their targets (no pass or fail): a refresh with
// nothing to draw, a full redraw of five digital cells and of five anti-aliased analog cells,
// and the redraw an idle clock makes once a game minute (its time after a pause, and the
// memory it touches), with the shipped default skin.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "clock/engine/u_orvtime.h"
#include "clock/face/u_face.h"
#include "clock/face/u_facefonts.h"
#include "clock/face/u_skinctrl.h"
#include "clock/settings/u_appinfos.h"
#include "tests/support/test_support.h"

namespace {

using Steady = std::chrono::steady_clock;

template <class F>
double MicrosecondsPerCall(int rounds, F&& f) {
  const auto start = Steady::now();
  for (int i = 0; i < rounds; ++i) f();
  return std::chrono::duration<double, std::micro>(Steady::now() - start).count() / rounds;
}

// The memory (code and data, KiB) the process has used since the kernel last forgot what it
// had used: written "1" to /proc/self/clear_refs, summed from the Referenced lines of smaps.
void ForgetUsedMemory() { std::ofstream("/proc/self/clear_refs") << "1"; }

long UsedMemoryKiB() {
  std::ifstream smaps("/proc/self/smaps");
  long kib = 0;
  for (std::string line; std::getline(smaps, line);)
    if (line.rfind("Referenced:", 0) == 0) kib += std::stol(line.substr(11));
  return kib;
}

double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  kw::InstallFaceFontSubstitutions();
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  std::printf("note: built with sanitizers; the figures are inflated\n");
#endif
#endif
  kw::test::TempDir dir;
  kw::test::WriteWindowsFile(dir.File("httpctrl.cfg"),
                             "[ServerInfo]\nServers=3\n[ServerInfo1]\nServerName=Diana\n"
                             "[ServerInfo2]\nServerName=Pola\n[ServerInfo3]\nServerName=Eris\n");
  kw::ManualClock clock(kw::test::At(2026, 12, 11, 20, 0));
  kw::TOrvTime orv(dir.path(), clock);
  kw::TAppInfos settings;
  kw::TFace face(orv, settings);
  const kw::TSkinCtrl skins(KRONWEL_DATA);
  kw::LoadSkin(skins, "標準設定", face.Skin, nullptr);
  face.RefreshFace();

  const double idle = MicrosecondsPerCall(20000, [&] { face.RefreshFace(); });
  std::printf("face refresh with nothing to draw: %8.2f us   (target: a whole idle tick < 20 us)\n", idle);

  const double digital = MicrosecondsPerCall(300, [&] {
    face.ResetFaceCache();
    face.RefreshFace();
  });
  std::printf("full redraw, five digital cells:   %8.1f us   (target < 2000 us; with the coming minutes prepared)\n", digital);

  // What an idle clock pays: one game minute's redraw after a second of sleep, when caches
  // have gone cold (the thread's CPU time).
  std::vector<double> cold;
  for (int i = 0; i < 15; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    clock.AdvanceMs(3600);
    const double before = ThreadCpuMicroseconds();
    face.RefreshFace();
    cold.push_back(ThreadCpuMicroseconds() - before);
  }
  std::sort(cold.begin(), cold.end());
  std::printf("a redraw after a second of sleep:  %8.1f us median, %.1f us at most\n", cold[cold.size() / 2], cold.back());

  // How much memory that redraw touches: where memory left alone goes cold, each page of it
  // is paid for again (see bench_app's price of cold memory). What reading smaps itself uses is
  // taken off.
  std::vector<double> used;
  for (int i = 0; i < 5; ++i) {
    ForgetUsedMemory();
    const long measuring = UsedMemoryKiB();
    clock.AdvanceMs(3600);
    ForgetUsedMemory();
    face.RefreshFace();
    used.push_back(static_cast<double>(UsedMemoryKiB() - measuring));
  }
  std::sort(used.begin(), used.end());
  std::printf("memory a game minute's redraw uses: %7.0f KiB median (code and data, the window's own painting left out)\n",
              used[used.size() / 2]);

  settings.FMode = 1;
  const double mini = MicrosecondsPerCall(300, [&] {
    face.ResetFaceCache();
    face.RefreshFace();
  });
  std::printf("full redraw, five mini cells:      %8.1f us   (with the coming minutes prepared)\n", mini);

  settings.FMode = 2;
  settings.ChaosClockEnabled = false;
  settings.FServer = 99;
  // Four clocks (three servers and the real clock) plus one more server cell's worth: time
  // five anti-aliased dials by drawing the four and adding a fifth directly.
  face.Skin.AntiAlias = true;
  const double analog = MicrosecondsPerCall(200, [&] {
    face.ResetFaceCache();
    face.RefreshFace();
    face.DrawFaceCell(0, 0, 0, clock.Now());
  });
  std::printf("full redraw, five analog cells:    %8.1f us   (anti-aliased, double size)\n", analog);
  return 0;
}
