// Any bytes, followed by an empty line, as a request to the real server over a loopback
// socket: the server answers with a well-formed status line (or closes the connection), never
// with an error of its own, and keeps answering a clock's request. The empty line ends most
// header sections, so the server answers at once instead of waiting out its time-out.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "common/clock.h"
#include "server/http_server.h"
#include "tests/server/raw_socket.h"
#include "tests/support/test_support.h"

namespace {

using kw::server::test::RawConnection;

struct Served {
  kw::test::TempDir dir;
  kw::ManualClock clock{kw::FromMs(kw::ToMs(kw::SystemClock().Now()))};
  std::unique_ptr<kw::server::Store> store;
  std::unique_ptr<kw::server::ClockServer> server;
  std::thread thread;
  int port = 0;

  Served() {
    std::string error;
    store = kw::server::Store::Open(dir.File("orvclockd.db"), &error);
    if (!store || !store->AddServer("Diana", "DIA", &error) || !store->AddUser("fuzz", "fuzz", &error))
      std::abort();
    kw::server::ServerOptions options;
    options.http.headerTimeout = options.http.readTimeout = options.http.writeTimeout = 1;
    options.updates.trustedProxies = {"127.0.0.1"};
    server = std::make_unique<kw::server::ClockServer>(*store, clock, options);
    port = server->Bind("127.0.0.1", 0);
    if (port <= 0) std::abort();
    thread = std::thread([this] { server->Run(); });
    server->WaitUntilReady();
  }
};

bool WellFormed(const std::string& answer) {
  if (answer.empty()) return true;  // closed without an answer: no request could be read
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return false;
  const int status = std::atoi(answer.substr(9, 3).c_str());
  return status >= 100 && status < 600 && status != 500;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Served* served = new Served;  // lives as long as the fuzzer
  static uint64_t runs = 0;
  {
    RawConnection c(served->port);
    if (!c.ok()) std::abort();
    c.Send(std::string(reinterpret_cast<const char*>(data), size) + "\r\n\r\n");
    if (!WellFormed(c.Receive(std::chrono::milliseconds(5000), nullptr, "\r\n\r\n"))) std::abort();
  }
  if (++runs % 64 == 0) {
    RawConnection clock(served->port);
    clock.Send("GET /sync.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    if (!clock.Receive(std::chrono::milliseconds(5000)).starts_with("HTTP/1.1 200 OK")) std::abort();
  }
  return 0;
}
