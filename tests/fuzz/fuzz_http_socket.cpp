// Any bytes, followed by an empty line, as a request to the real server over a loopback
// socket: the server answers with a well-formed status line (or closes the connection), never
// with an error of its own, and keeps answering a clock's request. The empty line ends most
// header sections, so the server answers at once instead of waiting out its time-out.
// A failure says on stderr what was sent and what came back before it aborts.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// On a loaded machine a commit's sync can hold the database for seconds; a server that keeps
// a clock waiting longer than this has hung.
constexpr std::chrono::milliseconds kPatience(15000);

[[noreturn]] void Fail(const char* what, const std::string& sent, const std::string& got) {
  std::fprintf(stderr, "fuzz_http_socket: %s\n--- sent (%zu bytes):\n", what, sent.size());
  std::fwrite(sent.data(), 1, sent.size(), stderr);
  std::fprintf(stderr, "\n--- received (%zu bytes):\n", got.size());
  std::fwrite(got.data(), 1, got.size(), stderr);
  std::fputs("\n---\n", stderr);
  std::abort();
}

// A connection to the server; a loopback short of free ports (other tests' connections
// waiting out their close) gets a few more tries.
std::unique_ptr<RawConnection> Connect(int port) {
  for (int attempt = 0;; ++attempt) {
    auto c = std::make_unique<RawConnection>(port);
    if (c->ok()) return c;
    if (attempt == 50) Fail(std::strerror(errno), "(connect)", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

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
    const std::string request = std::string(reinterpret_cast<const char*>(data), size) + "\r\n\r\n";
    auto c = Connect(served->port);
    c->Send(request);
    const std::string answer = c->Receive(kPatience, nullptr, "\r\n\r\n");
    if (!WellFormed(answer)) Fail("a malformed answer or a server error", request, answer);
  }
  if (++runs % 64 == 0) {
    const std::string request = "GET /sync.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    auto clock = Connect(served->port);
    clock->Send(request);
    const std::string answer = clock->Receive(kPatience);
    if (!answer.starts_with("HTTP/1.1 200 OK")) Fail("the server stopped serving clocks", request, answer);
  }
  return 0;
}
