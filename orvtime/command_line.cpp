/*
 * Turns orvtime's arguments into options and runs the output loop. RunOrvtime finds the program
 * folder, loads a GameClock and, each round, takes a snapshot, picks the asked server with
 * FindServer and formats it with PlainOutput or JsonOutput, writing only text that changed since
 * the last round. A watch then sleeps until the next game-minute change, or kRetryMs while no
 * servers are known, and reloads the files if they changed. ErrorLog routes the engine's warnings
 * to err with an "orvtime: " prefix.
 */
#include "orvtime/command_line.h"

#include <algorithm>

#include "common/log_sink.h"
#include "orvtime/game_clock.h"
#include "orvtime/time_lines.h"

namespace kw {
namespace {

// The engine's warnings about the files, as lines of their own.
class ErrorLog final : public LogSink {
 public:
  explicit ErrorLog(std::ostream& err) : err_(err) {}
  // Text starting with ':' is dropped; a leading '>' and trailing CR/LF are cut, so ">bad line\r"
  // prints as "orvtime: bad line".
  void WriteLog(std::string_view text) override {
    if (text.starts_with(':')) return;  // progress
    std::string line(text.starts_with('>') ? text.substr(1) : text);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    err_ << "orvtime: " << line << "\n";
  }

 private:
  std::ostream& err_;
};

std::string ServerNames(const GameClockSnapshot& s) {
  std::string names;
  // Joins with ", ": {"A", "B"} gives "A, B"; no servers give "".
  for (const ServerTime& t : s.servers) names += (names.empty() ? "" : ", ") + t.name;
  return names;
}

// A waybar or polybar restarts a script that ends: a watch waits for what is missing instead.
constexpr int64_t kRetryMs = 60000;
// Wakes a little after the game minute changed, never before.
constexpr int64_t kLateMs = 20;

}  // namespace

const char* const kOrvtimeUsage =
    "Usage: orvtime [--json] [--watch] [--server NAME]\n"
    "Prints every game server's time from the clock's cached time bases and PC clock\n"
    "correction, offline; the program folder is found as kronwel finds it.\n"
    "  --json         one JSON object for waybar: \"text\" (the server of --server, else the\n"
    "                 first), \"tooltip\" (every server and the chaos countdown), \"class\"\n"
    "                 (\"maintenance\" during the weekly maintenance)\n"
    "  --watch        a new output at every game-minute change, until stopped\n"
    "  --server NAME  only that server\n"
    "Exit status: 0 every server shown, 1 a server has no cached time base, 2 a bad command\n"
    "line or no such server, 3 no program folder, 4 no httpctrl.cfg in the program folder.\n";

// Later options overwrite earlier ones; "--server=" alone leaves the name empty, which means every
// server.
bool ParseOrvtimeArgs(const std::vector<std::string>& args, OrvtimeOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      o.json = true;
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--server" && i + 1 < args.size()) {
      o.server = args[++i];
    } else if (a.starts_with("--server=")) {
      o.server = a.substr(9);
    } else {
      error = a == "--server" ? "--server needs a server name" : "unknown argument: " + a;
      return false;
    }
  }
  return true;
}

int RunOrvtime(const OrvtimeOptions& options, const ProgramFolderEnv& env, const Clock& clock, std::ostream& out,
               std::ostream& err, const std::function<void(int64_t ms)>& sleepMs) {
  // Help is checked before the folder lookup, so it works without a program folder and returns 0.
  if (options.help) {
    out << kOrvtimeUsage;
    return kExitShown;
  }
  std::string error;
  const std::string folder = FindProgramFolder(env, &error);
  if (folder.empty()) {
    err << "orvtime: " << error << " (kronwel makes it at its first start)\n";
    return kExitNoFolder;
  }
  ErrorLog log(err);
  GameClock game(folder, clock, log);
  // A watch goes on without httpctrl.cfg: Now gives an empty snapshot, and ReloadIfChanged keeps
  // calling Load while the stamp differs from the default loaded_.
  if (!game.Load()) {
    err << "orvtime: there is no httpctrl.cfg in " << folder << "\n";
    if (!options.watch) return kExitNoServerTable;
  }

  // Turned into kExitNoBase once a missing base is seen; only a run without --watch returns it.
  int status = kExitShown;
  std::string last, lastError;
  for (;;) {
    const GameClockSnapshot now = game.Now();
    const int index = FindServer(now, options.server);
    // An empty server list, as before httpctrl.cfg exists, is not a bad name; the same message is
    // not repeated on later rounds.
    if (index < 0 && !options.server.empty() && !now.servers.empty()) {
      const std::string e = "there is no server " + options.server + " (the servers: " + ServerNames(now) + ")";
      if (e != lastError) err << "orvtime: " << e << "\n";
      lastError = e;
      if (!options.watch) return kExitUsage;
    }
    // --json always yields an object, with empty text for an unknown server; plain output of an
    // unknown server stays empty.
    std::string text;  // nothing for a server that is not there (yet: a watch reads again)
    if (options.json)
      text = JsonOutput(now, index);
    else if (options.server.empty())
      text = PlainOutput(now, -1);
    else if (index >= 0)
      text = PlainOutput(now, index);
    // An uncached server counts only when it is the one asked for, or when none was asked for.
    const bool missing = std::any_of(now.servers.begin(), now.servers.end(), [&](const ServerTime& s) {
      return !s.cached && (options.server.empty() || s.name == options.server);
    });
    if (missing) status = kExitNoBase;
    if (text != last) {
      out << text << std::flush;
      last = text;
    }
    // Without --watch the status is returned; a watch ends only when out fails after a write and
    // returns 0.
    if (!options.watch || !out) return options.watch ? kExitShown : status;
    // The wait ends just after the change: 1500 ms to the next minute means sleeping 1520 ms.
    sleepMs(now.servers.empty() ? kRetryMs : game.MsToNextChange() + kLateMs);
    game.ReloadIfChanged();
  }
}

}  // namespace kw
