// The clock server's routes: the pages of the stored state, the configuration set, the
// calendar, the installer folder and the remote update, on the HTTP listener. Pages are
// rendered once per change of the data (the status file at most once a second) and sent from
// that copy to every clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/clock.h"
#include "server/config_files.h"
#include "server/http_listener.h"
#include "server/pages.h"
#include "server/remote_update.h"
#include "server/store.h"
#include "server/time_zone.h"

namespace kw::server {

struct ServerOptions {
  PublishOptions publish;  // an empty baseUrl is filled in from the bound address
  TimeZone zone = TimeZone::Host();
  UpdateRules updates;
  HttpLimits http;
  std::function<void()> changed;  // called after each remote update that changed a base
  std::function<void(const std::string&)> log;  // the server's own log lines
  std::string filesDir;  // served under /files/: the installer that the version names
};

class ClockServer {
 public:
  ClockServer(Store& store, const Clock& clock, ServerOptions options);
  ~ClockServer();
  ClockServer(const ClockServer&) = delete;
  ClockServer& operator=(const ClockServer&) = delete;

  // Binds host:port (port 0: any free port); returns the port, or -1.
  int Bind(const std::string& host, int port, std::string* error = nullptr);
  // Serves until Stop; call after Bind.
  bool Run();
  void Stop();
  void WaitUntilReady();
  const ServerOptions& Options() const { return options_; }
  void SetAccessLog(AccessLog* log) { http_.SetAccessLog(log); }

 private:
  // A rendered page and the state it was rendered from.
  struct Cached {
    std::mutex mutex;
    PagePtr page;
    uint64_t generation = 0;
    int64_t slot = -1;  // the second (or day) it was rendered in, where that matters
  };
  template <class Render>
  PagePtr FromCache(Cached& cache, int64_t slot, Render&& render);
  PagePtr Route(const HttpRequest& request);
  PagePtr File(const std::string& path);

  Store& store_;
  const Clock& clock_;
  ServerOptions options_;
  RemoteUpdates updates_;
  Cached sync_, status_, maintenance_, version_, upgrade_, config_[3], calendar_;
  HttpListener http_;
};

}  // namespace kw::server
