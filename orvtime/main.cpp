// orvtime: every game server's time on the command line, for status bars and scripts.
#include <csignal>
#include <iostream>
#include <thread>

#include "orvtime/command_line.h"

int main(int argc, char** argv) {
  kw::OrvtimeOptions options;
  std::string error;
  if (!kw::ParseOrvtimeArgs({argv + 1, argv + argc}, options, error)) {
    std::cerr << "orvtime: " << error << "\n" << kw::kOrvtimeUsage;
    return kw::kExitUsage;
  }
  // A status bar that goes away closes the pipe: the next write fails and the watch ends.
  std::signal(SIGPIPE, SIG_IGN);
  const kw::SystemClock clock;
  return kw::RunOrvtime(options, kw::CurrentProgramFolderEnv(), clock, std::cout, std::cerr,
                        [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}
