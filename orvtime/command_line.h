// orvtime's command line: the options, the exit statuses and the watch loop.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/program_folder.h"

namespace kw {

struct OrvtimeOptions {
  bool json = false;
  bool watch = false;
  bool help = false;
  std::string server;  // empty: every server (the first for --json's text)
};

inline constexpr int kExitShown = 0;          // every server shown
inline constexpr int kExitNoBase = 1;         // a server has no cached time base (its line says so)
inline constexpr int kExitUsage = 2;          // a bad command line or a server that is not there
inline constexpr int kExitNoFolder = 3;       // the clock's program folder is not there
inline constexpr int kExitNoServerTable = 4;  // the program folder has no httpctrl.cfg

extern const char* const kOrvtimeUsage;

// False with the reason for anything it does not know.
bool ParseOrvtimeArgs(const std::vector<std::string>& args, OrvtimeOptions& options, std::string& error);

// Prints the game times to out and what went wrong to err; returns the exit status. --watch
// goes on until out fails (the reader went away); sleepMs waits between outputs.
int RunOrvtime(const OrvtimeOptions& options, const ProgramFolderEnv& env, const Clock& clock, std::ostream& out,
               std::ostream& err, const std::function<void(int64_t ms)>& sleepMs);

}  // namespace kw
