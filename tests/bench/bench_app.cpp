// Figures of the running clock beside a bare Qt window with a 100 ms timer, on one virtual
// desktop, printed beside their targets (no pass or fail): start to the first shown window,
// the CPU of an idle clock for every face, side by side and stacked, its resident memory, the
// cost of a tick that draws nothing, and what the machine charges for memory left alone
// between two redraws. Usage: bench_app <path of kronwel>
#include <QCoreApplication>
#include <memory>
#include <thread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "clock/engine/u_orvtime.h"
#include "clock/settings/u_appinfos.h"
#include "clock/window/u_ticker.h"
#include "platform/endpoints.h"
#include "tests/support/desktop.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A line of a process's status in KiB: VmRSS (resident) or RssAnon (its own, not shared with
// the libraries and fonts it maps).
long StatusKiB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Summed over the process's threads from the scheduler's nanosecond count: the tick counts of
// /proc/PID/stat are 10 ms coarse, as much as an idle clock spends in seconds.
double CpuSeconds(pid_t pid) {
  unsigned long long ns = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long onCpu = 0;
    if (in >> onCpu) ns += onCpu;
  }
  return static_cast<double>(ns) / 1e9;
}

// Duties that do nothing: what is left is the tick's own scheduling.
class IdleDuties : public kw::TickDuties {
 public:
  int32_t MaintenanceState() override { return 0; }
  void RefreshFace() override {}
  void ReRegisterTray() override {}
  void CheckLandDeadlines() override {}
  void OrvSync(bool) override {}
  int32_t RadioCheckIntervalSeconds() override { return 300; }
  void UpdateRadioMenu() override {}
  void CheckAlarms() override {}
  void CheckChaosAlarms() override {}
  const kw::TServersStatus& ServersStatus() override { return status; }
  bool IsServerDown(int32_t) override { return false; }
  void FetchServersStatus() override {}
  void UpdateConfigFiles() override {}
  void ReassertTopmost() override {}
  void FadeStep() override {}
  void MaintenanceAlert(int32_t, int32_t) override {}
  kw::TServersStatus status;
};

void TickCost() {
  IdleDuties duties;
  kw::TAppInfos settings;
  settings.LastSyncTime = 46367.5;
  kw::TTicker ticker(duties, settings);
  ticker.LastTickTime = 46367.5;
  constexpr int kTicks = 1000000;
  const auto start = Steady::now();
  for (int i = 0; i < kTicks; ++i) {
    const kw::TDateTime now = 46367.5 + i * (0.1 / 86400);  // 100 ms apart
    ticker.DrawTimerTimer(now, now);
  }
  const double ns = std::chrono::duration<double, std::nano>(Steady::now() - start).count() / kTicks;
  std::printf("tick scheduling, no duty    %8.3f us/tick  (target for a tick that draws nothing: under 20 us)\n",
              ns / 1000);
}

// Starts the program and waits for its first visible window titled title: the milliseconds
// it took, or -1.
double StartMs(const std::vector<std::string>& argv, const std::string& cwd, const std::string& title,
               std::unique_ptr<kw::test::Process>& process) {
  const auto start = Steady::now();
  process = std::make_unique<kw::test::Process>(argv, cwd);
  const bool shown = kw::test::WaitFor(
      [&] { return !kw::test::CommandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty(); },
      20s);
  return shown ? std::chrono::duration<double, std::milli>(Steady::now() - start).count() : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// What this machine charges for memory left alone for a while: the time to touch 2,000 pages
// after a pause of a game minute (3.6 s, how often the idle clock redraws) and of a tick
// (100 ms, how often the bare window's timer wakes). On some virtual machines the host lets
// untouched memory go cold, and then each page touched again costs microseconds.
void ColdMemory() {
  constexpr size_t kPages = 2000, kPage = 4096;
  std::vector<unsigned char> memory(kPages * kPage, 1);
  const auto touch = [&] {
    const auto start = Steady::now();
    for (size_t i = 0; i < kPages; ++i) memory[i * kPage] += 1;
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  };
  for (const auto pause : {3600ms, 100ms}) {
    std::vector<double> ms;
    for (int round = 0; round < 8; ++round) {
      std::this_thread::sleep_for(pause);
      ms.push_back(touch());
    }
    std::printf("touching %zu pages after %4lld ms of rest %7.2f ms median, %7.2f ms at most  (this machine's price of cold memory)\n",
                kPages, static_cast<long long>(pause.count()), Median(ms), *std::max_element(ms.begin(), ms.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_app <path of kronwel>\n");
    return 2;
  }
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  std::printf("note: built with sanitizers; the figures are inflated\n");
#endif
#endif
  TickCost();
  ColdMemory();

  const std::string kronwel = std::filesystem::absolute(argv[1]).string();
  const std::string bare = BARE_WINDOW;
  kw::test::VirtualDesktop desktop;
  if (!desktop.ok()) {
    std::printf("no virtual desktop (Xvfb): the window figures are left out\n");
    return 0;
  }
  kw::test::TempDir dir;
  const std::string home = kw::test::PrepareProgramHome(dir.path());
  std::filesystem::copy(std::filesystem::path(kronwel).parent_path() / "skins", home + "/skins",
                        std::filesystem::copy_options::recursive);
  // No network: no synchronisation, no radio.
  const auto settings = [&](int mode, int rotate) {
    kw::test::WriteWindowsFile(home + "/kronwel.ini",
                               "[Network]\nStartupSync=0\nAutoSync=0\nOrvRadiSensorSW=0\n[Window]\nFMode=" +
                                   std::to_string(mode) + "\nRotate=" + std::to_string(rotate) + "\n");
  };
  const auto close = [](std::unique_ptr<kw::test::Process>& clock) {
    kw::SendCommand(QStringLiteral("Kronwel"), QStringLiteral("close"));
    clock->WaitExit(15s);
  };

  // Start to the first visible window, five times each, one after the other.
  settings(0, 0);
  std::vector<double> clockMs, bareMs;
  for (int round = 0; round < 5; ++round) {
    std::unique_ptr<kw::test::Process> clock, window;
    clockMs.push_back(StartMs({kronwel}, home, "Kronwel", clock));
    close(clock);
    bareMs.push_back(StartMs({bare}, {}, "BareWindow", window));
    window->Stop();
  }
  std::printf("start to first shown window  kronwel %6.1f ms median (%.1f..%.1f), bare window %6.1f ms: %.2fx  (target: at most 3x)\n",
              Median(clockMs), *std::min_element(clockMs.begin(), clockMs.end()),
              *std::max_element(clockMs.begin(), clockMs.end()), Median(bareMs), Median(clockMs) / Median(bareMs));

  // Idle, every face, each beside a bare window over the same seconds.
  constexpr int kIdleSeconds = 40;
  constexpr auto kSettleSeconds = 35s;
  const char* faces[3] = {"digital", "mini digital", "analog"};
  for (int mode = 0; mode < 3; ++mode)
    for (int rotate = 0; rotate < 2; ++rotate) {
      settings(mode, rotate);
      std::unique_ptr<kw::test::Process> clock, window;
      if (StartMs({kronwel}, home, "Kronwel", clock) < 0 || StartMs({bare}, {}, "BareWindow", window) < 0) {
        std::printf("a window did not show\n");
        return 1;
      }
      // Idle is what the clock costs once start-up has settled: the log window's fade, the rest
      // of start-up 3 s on, the thread pool's threads ending and Qt's font cache letting go, at
      // 10, 20 and 30 s, of the fonts that start-up alone used.
      std::this_thread::sleep_for(kSettleSeconds);
      // Second by second as well: on a virtual machine a single second can cost either process
      // tens of milliseconds that neither spent, and the medians show the steady cost beneath.
      const double clock0 = CpuSeconds(clock->pid()), bare0 = CpuSeconds(window->pid());
      std::vector<double> clockSeconds, bareSeconds;
      double clockLast = clock0, bareLast = bare0;
      for (int second = 0; second < kIdleSeconds; ++second) {
        std::this_thread::sleep_for(1s);
        const double clockNow = CpuSeconds(clock->pid()), bareNow = CpuSeconds(window->pid());
        clockSeconds.push_back(clockNow - clockLast);
        bareSeconds.push_back(bareNow - bareLast);
        clockLast = clockNow;
        bareLast = bareNow;
      }
      const double clockCpu = clockLast - clock0, bareCpu = bareLast - bare0;
      const double clockMedian = Median(clockSeconds), bareMedian = Median(bareSeconds);
      std::printf("idle %-13s %-12s kronwel %5.0f ms, bare window %5.0f ms CPU in %d s after %d s: %.2fx  (target: at most 1.5x); "
                  "a median second %.2f ms against %.2f ms: %.2fx; resident %5.1f MB (target: under 60 MB), "
                  "%4.1f MB its own; bare window %4.1f MB, %3.1f MB its own\n",
                  faces[mode], rotate ? "stacked" : "side by side", clockCpu * 1000, bareCpu * 1000, kIdleSeconds,
                  static_cast<int>(kSettleSeconds.count()),
                  bareCpu > 0 ? clockCpu / bareCpu : 0.0, clockMedian * 1000, bareMedian * 1000,
                  bareMedian > 0 ? clockMedian / bareMedian : 0.0, StatusKiB(clock->pid(), "VmRSS") / 1024.0,
                  StatusKiB(clock->pid(), "RssAnon") / 1024.0, StatusKiB(window->pid(), "VmRSS") / 1024.0,
                  StatusKiB(window->pid(), "RssAnon") / 1024.0);
      close(clock);
      window->Stop();
    }
  return 0;
}
