/*
 * Turns orvclockd's arguments into one of four paths: demo, serve, publish, or an administration
 * command handed to RunAdmin. RunCli reads the --db and --tz pairs ahead of the command and splits
 * the rest with SplitFlags into named flags and positional arguments. It then opens the store and
 * picks the time zone with ChooseZone. Serve and Demo build a ClockServer, bind it and block in
 * ServeUntilSignalled until a stop signal. Serve may also keep a Publisher folder in step and
 * write an access log. A clock passed in by a test replaces the zone's system clock throughout.
 */
#include "server/cli.h"

#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "common/datetime.h"
#include "common/file_io.h"
#include "server/access_log.h"
#include "server/admin.h"
#include "server/http_server.h"
#include "server/publish.h"
#include "server/time_zone.h"

namespace kw::server {
namespace {

// Flags that stand alone; every other flag takes the next argument as its value.
const std::set<std::string> kSwitches = {"trusted", "served", "help"};

// A flag given twice keeps its last value; a switch holds "1".
struct Flags {
  std::map<std::string, std::string> named;
  std::vector<std::string> positional;
  bool Has(const char* name) const { return named.contains(name); }
  std::string Get(const char* name, const std::string& def = "") const {
    return Has(name) ? named.at(name) : def;
  }
};

// A flag that is not a switch always takes the next argument, even one starting with --, so
// "--port --listen" sets port to "--listen"; only a valued flag with nothing after it fails.
bool SplitFlags(const std::vector<std::string>& args, size_t from, Flags& f) {
  for (size_t i = from; i < args.size(); ++i) {
    if (!args[i].starts_with("--")) {
      f.positional.push_back(args[i]);
      continue;
    }
    const std::string name = args[i].substr(2);
    if (kSwitches.contains(name)) {
      f.named[name] = "1";
    } else if (i + 1 < args.size()) {
      f.named[name] = args[++i];
    } else {
      return false;
    }
  }
  return true;
}

// The zone named with --tz, else the one the database's times were written in, else the
// host's. Empty when --tz names no zone.
std::optional<TimeZone> ChooseZone(const Flags& f, Store* store, std::ostream& err) {
  // Serve passes no store, so for it the recorded zone is skipped and the host's zone is the
  // fallback.
  std::string id = f.Get("tz");
  if (id.empty() && store) id = store->Setting("time_zone");
  if (id.empty()) return TimeZone::Host();
  auto zone = TimeZone::Named(id);
  if (!zone) err << "unknown time zone \"" << id << "\" (an IANA name such as Asia/Tokyo)\n";
  return zone;
}

// Stops the server on SIGINT or SIGTERM, and reopens the access log on SIGHUP. The signals
// are blocked before the server's threads start, and one thread waits for them.
void ServeUntilSignalled(ClockServer& server, AccessLog* accessLog, std::ostream& err) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  // Blocked in the calling thread before any thread is made, so the waiter and every server thread
  // inherit the mask and the signals wait for sigwait instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread waiter([&] {
    for (;;) {
      int sig = 0;
      sigwait(&set, &sig);
      // SIGHUP only reopens the log and waits again, so a log rotation does not stop the server;
      // SIGINT and SIGTERM leave the loop.
      if (sig != SIGHUP) break;
      std::string error;
      if (accessLog && !accessLog->Reopen(&error)) err << "access log: " << error << std::endl;
    }
    server.Stop();
  });
  server.Run();
  // Run also ends on its own when the server cannot start: wake the waiter.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
}

// The server's own log lines, from any thread.
std::function<void(const std::string&)> LogTo(std::ostream& err) {
  // The mutex sits behind a shared_ptr so every copy of the returned function locks the same one;
  // err is held by reference and must outlive the server.
  auto mutex = std::make_shared<std::mutex>();
  return [&err, mutex](const std::string& line) {
    std::lock_guard lock(*mutex);
    err << line << std::endl;
  };
}

bool ReadRules(const Flags& f, UpdateRules& rules, std::ostream& err) {
  // Each entry ties a flag to the field it sets and its smallest allowed value; a flag not given
  // leaves the field's default.
  const struct {
    const char* flag;
    int* value;
    int min;
  } numbers[] = {{"limit-address", &rules.perAddress, 1},
                 {"limit-clock", &rules.perClock, 1},
                 {"limit-user", &rules.perUser, 1},
                 {"agree", &rules.crowd.agreeing, 1},
                 {"tolerance", &rules.crowd.toleranceGameSeconds, 0}};
  for (const auto& n : numbers)
    if (f.Has(n.flag) && (!ParseInt(f.Get(n.flag), *n.value) || *n.value < n.min))
      return err << "--" << n.flag << " must be a number of at least " << n.min << "\n", false;
  // Only a given --tolerance is converted: 5 game minutes becomes 300; the default is left as it
  // is.
  rules.crowd.toleranceGameSeconds *= f.Has("tolerance") ? 60 : 1;  // given in game minutes
  std::string proxies = f.Get("trusted-proxy");
  for (size_t at = 0; !proxies.empty() && at <= proxies.size();) {
    const size_t comma = std::min(proxies.find(',', at), proxies.size());
    rules.trustedProxies.push_back(proxies.substr(at, comma - at));
    at = comma + 1;
  }
  return true;
}

int Serve(Store& store, const std::string& dbPath, const Clock* testClock, const Flags& f,
          std::ostream& out, std::ostream& err) {
  const auto zone = ChooseZone(f, nullptr, err);
  if (!zone) return 2;
  const ZoneClock zoneClock(*zone);
  const Clock& clock = testClock ? *testClock : zoneClock;
  ServerOptions options;
  options.zone = *zone;
  options.log = LogTo(err);
  if (!ReadRules(f, options.updates, err)) return 2;
  // With --publish the folder follows every change: the server's own right after it, an
  // admin command's from the database watcher.
  std::unique_ptr<Publisher> publisher;
  // The lambda captures the pointer by reference, so a change before the publisher is made below
  // publishes nothing.
  options.changed = [&publisher] {
    if (publisher) publisher->Publish();
  };
  const std::string host = f.Get("listen", "127.0.0.1");
  int port = 8080;
  if (f.Has("port") && !ParseInt(f.Get("port"), port)) return err << kUsage, 2;
  if ((host == "0.0.0.0" || host == "::" || host == "[::]") && !f.Has("public-url"))
    return err << "serve: --listen " << host << " needs --public-url: the configuration tells "
                  "the clocks where to fetch from, and " << host << " is no address they can reach\n",
           2;
  if (f.Has("update-user") != f.Has("update-pass"))
    return err << "serve: --update-user and --update-pass go together\n", 2;
  std::string error;
  if (f.Has("update-user")) {
    // AddUser creates the user or sets its password, so restarting with the same flags is
    // accepted.
    if (!store.AddUser(f.Get("update-user"), f.Get("update-pass"), &error))
      return err << "serve: --update-user: " << error << "\n", 1;
    options.publish.updateUser = f.Get("update-user");
    options.publish.updatePass = f.Get("update-pass");
  }
  options.publish.baseUrl = f.Get("public-url");
  while (options.publish.baseUrl.ends_with('/')) options.publish.baseUrl.pop_back();
  options.filesDir = f.Get("files");

  // The stored local times are in the zone they were written in.
  const std::string recorded = store.Setting("time_zone");
  if (!recorded.empty() && recorded != zone->Id())
    err << "serve: the database's times were written in " << recorded << ", now serving in "
        << zone->Id() << std::endl;
  // The serving zone is recorded over any other, so later admin commands read and write times in
  // it.
  if (!store.SetSetting("time_zone", zone->Id(), &error)) return err << error << "\n", 1;

  std::unique_ptr<AccessLog> accessLog;
  if (f.Has("access-log")) {
    accessLog = std::make_unique<AccessLog>(clock, *zone);
    if (!accessLog->Open(f.Get("access-log"), &error)) return err << "serve: " << error << "\n", 1;
  }
  ClockServer server(store, clock, options);
  server.SetAccessLog(accessLog.get());
  // Bind returns the bound port, or a negative number with the reason in error.
  const int bound = server.Bind(host, port, &error);
  if (bound < 0) return err << "cannot listen on " << error << "\n", 1;
  if (f.Has("publish")) {
    // Made after Bind and given server.Options().publish, the server's own copy of the options,
    // rather than the local ones.
    publisher = std::make_unique<Publisher>(store, clock, f.Get("publish"),
                                            server.Options().publish, *zone, err);
    // The first publication brings the folder up to date; the watcher then catches changes that
    // admin commands write straight into the database file.
    if (!publisher->Publish()) return 1;
    if (!publisher->Watch(dbPath)) return err << dbPath << ": cannot watch for changes\n", 1;
  }
  out << "orvclockd listening on http://"
      << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ":" << bound
      << " (time zone " << zone->Id() << "; public address " << server.Options().publish.baseUrl
      << ")" << std::endl;
  ServeUntilSignalled(server, accessLog.get(), err);
  return 0;
}

// Writes the read-only resources once, as a server at the base address answers them.
int PublishOnce(Store& store, const Clock& clock, const TimeZone& zone, const Flags& f,
                std::ostream& out, std::ostream& err) {
  // --dir is required and stray positional arguments are a usage error; without --base-url the
  // files point at serve's default address.
  if (!f.Has("dir") || !f.positional.empty()) return err << kUsage, 2;
  PublishOptions options;
  options.baseUrl = f.Get("base-url", "http://127.0.0.1:8080");
  options.updateUser = f.Get("update-user");
  options.updatePass = f.Get("update-pass");
  std::string error;
  if (!PublishTo(f.Get("dir"), store, options, zone, ToMs(clock.Now()), &error))
    return err << "publish: " << error << "\n", 1;
  out << "publish: done\n";
  return 0;
}

int Demo(const Clock* testClock, const Flags& f, std::ostream& out, std::ostream& err) {
  if (!f.Has("dir")) return err << kUsage, 2;
  const auto zone = ChooseZone(f, nullptr, err);
  if (!zone) return 2;
  const ZoneClock zoneClock(*zone);
  const Clock& clock = testClock ? *testClock : zoneClock;
  const std::string dir = f.Get("dir");
  int port = 0;
  if (f.Has("port") && !ParseInt(f.Get("port"), port)) return err << kUsage, 2;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string error;
  auto store = Store::Open(dir + "/orvclockd.db", &error);
  // FillDemo leaves a database that already has servers alone, so a second demo run in the same
  // folder keeps its data.
  if (!store || !FillDemo(*store, ToMs(clock.Now()), &error)) return err << error << "\n", 1;
  ServerOptions options;
  options.zone = *zone;
  options.log = LogTo(err);
  // The same credentials as the demo user FillDemo creates.
  options.publish.updateUser = "demo";
  options.publish.updatePass = "demo";
  ClockServer server(*store, clock, options);
  if (server.Bind("127.0.0.1", port, &error) < 0) return err << "cannot listen on " << error << "\n", 1;
  const std::string folder = dir + "/kronwel";
  // The folder gets the configuration set built from the store's servers, the server's publish
  // options and the operator's stored files.
  if (!WriteProgramFolder(folder,
                          MakeConfigSet(store->Servers(), server.Options().publish,
                                        ReadOperatorFiles(*store)),
                          &error))
    return err << error << "\n", 1;
  // The first line names the address alone: scripts read it.
  out << "orvclockd listening on " << server.Options().publish.baseUrl << std::endl;
  out << "time zone: " << zone->Id() << std::endl;
  out << "clock program folder: " << folder << std::endl;
  ServeUntilSignalled(server, nullptr, err);
  return 0;
}

}  // namespace

bool FillDemo(Store& store, int64_t nowMs, std::string* error) {
  if (!store.Servers().empty()) return true;
  struct DemoServer {
    const char* name;
    const char* marker;
    int weekday, hour, minute;
  };
  // Markers start with D, P and E: the signature the clock expects by default.
  const DemoServer demoServers[] = {{"Diana", "DIA", 0, 6, 0}, {"Pallas", "PAL", 3, 12, 30},
                                    {"Elmo", "ELM", 6, 21, 15}};
  // Whole seconds: the sync page carries only two millisecond digits.
  const int64_t baseMs = nowMs - nowMs % 1000;
  // Every server gets the same base, and nowMs 1234567 becomes 1234000.
  for (const auto& s : demoServers)
    if (!store.AddServer(s.name, s.marker, error) ||
        !store.SetBase(s.name, baseMs, s.weekday, s.hour, s.minute, baseMs, error))
      return false;
  const DateTimeParts today = DecodeDateTime(FromMs(nowMs));
  LatestVersion v;
  // The version is read as four dotted numbers from the build's version macro and dated today.
  std::sscanf(KRONWEL_VERSION, "%d.%d.%d.%d", &v.v[0], &v.v[1], &v.v[2], &v.v[3]);
  v.year = today.year;
  v.month = today.month;
  v.day = today.day;
  v.url = "http://127.0.0.1/kronwel/";
  // The demo serves one player on loopback: his updates need no other clock to agree.
  return store.PublishVersion(v, error) && store.AddUser("demo", "demo", error, true);
}

bool WriteProgramFolder(const std::string& folder, const ConfigSet& set, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return *error = folder + ": " + ec.message(), false;
  // The && chain stops at the first failed write and leaves the later files unwritten.
  return WriteFileAtomically(folder + "/httpctrl.cfg", set.httpCtrl, 0644, error) &&
         WriteFileAtomically(folder + "/urllist.cfg", set.urlList, 0644, error) &&
         WriteFileAtomically(folder + "/mrlist.cfg", set.mrList, 0644, error);
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const Clock* clock) {
  if (args.empty()) return err << kUsage, 2;
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return out << kUsage, 0;
  Flags f;
  // demo is handled before the --db parsing because it takes no database path.
  if (args[0] == "demo") {
    if (!SplitFlags(args, 1, f)) return err << kUsage, 2;
    return Demo(clock, f, out, err);
  }
  // --db FILE and --tz ZONE before the command.
  std::string db, tz;
  size_t i = 0;
  // Reads flag pairs up to the first argument without --: for "--db a.db --tz Asia/Tokyo updates"
  // the command is at index 4; any other flag here is a usage error.
  for (; i + 1 < args.size() && args[i].starts_with("--"); i += 2) {
    if (args[i] == "--db") db = args[i + 1];
    else if (args[i] == "--tz") tz = args[i + 1];
    else return err << kUsage, 2;
  }
  if (db.empty() || i >= args.size()) return err << kUsage, 2;
  const std::string cmd = args[i];
  if (!SplitFlags(args, i + 1, f)) return err << kUsage, 2;
  // A --tz given after the command wins over the one given before it.
  if (!tz.empty() && !f.Has("tz")) f.named["tz"] = tz;
  std::string error;
  auto store = Store::Open(db, &error);
  if (!store) return err << db << ": " << error << "\n", 1;
  // serve chooses its zone itself, so it branches off before the store-aware ChooseZone.
  if (cmd == "serve") return Serve(*store, db, clock, f, out, err);
  const auto zone = ChooseZone(f, store.get(), err);
  if (!zone) return 2;
  const ZoneClock zoneClock(*zone);
  const Clock& now = clock ? *clock : zoneClock;
  if (cmd == "publish") return PublishOnce(*store, now, *zone, f, out, err);
  // Every other command goes to RunAdmin with the positional arguments and the named flags.
  return RunAdmin(*store, now, cmd, f.positional, f.named, out, err);
}

}  // namespace kw::server
