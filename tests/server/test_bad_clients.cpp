// Clients that do not behave: large bodies, other methods, malformed and slow requests, and
// many idle connections, over real sockets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "server/pages.h"
#include "tests/server/raw_socket.h"
#include "tests/server/server_fixture.h"

namespace kw::server::test {
namespace {

using std::chrono::milliseconds;

class BadClientTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    AddServer("Diana", "DIA");
    ServerOptions options;
    options.http.headerTimeout = 1;
    options.http.readTimeout = 1;
    Start(options);
  }
  // The status line of the answer to the bytes, sent whole.
  std::string StatusLine(const std::string& request) {
    RawConnection c(port);
    EXPECT_TRUE(c.ok());
    c.Send(request);
    const std::string answer = c.Receive(milliseconds(3000), nullptr, "\r\n");
    return answer.substr(0, answer.find("\r\n"));
  }
  bool StillServes() {
    auto res = client->Get(kSyncPath);
    return res && res->status == 200;
  }
};

// A body over 64 KiB is refused as soon as its size is known: the client never has to send it.
TEST_F(BadClientTest, BodiesOver64KiBAreRefusedWithoutReadingThem) {
  RawConnection big(port);
  ASSERT_TRUE(big.ok());
  big.Send("POST /update HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n" +
           std::string(1000, 'x'));
  EXPECT_TRUE(big.Receive(milliseconds(3000)).starts_with("HTTP/1.1 413")) ;

  EXPECT_EQ(StatusLine("GET /sync.html HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n"),
            "HTTP/1.1 413 Content Too Large");
  // Without a declared length the chunks are counted as they come, and the connection is cut
  // off when they pass the limit.
  RawConnection chunked(port);
  chunked.Send("GET /sync.html HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
  bool closed = false;
  for (int i = 0; i < 64 && !closed; ++i) {
    if (!chunked.Send("1000\r\n" + std::string(0x1000, 'y') + "\r\n")) break;
    EXPECT_EQ(chunked.Receive(milliseconds(20), &closed), "");
  }
  chunked.Receive(milliseconds(3000), &closed);
  EXPECT_TRUE(closed);
  // A small body is read and left aside.
  EXPECT_EQ(StatusLine("GET /sync.html HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"),
            "HTTP/1.1 200 OK");
  EXPECT_TRUE(StillServes());
}

TEST_F(BadClientTest, OnlyGetAndHeadAreAnswered) {
  const struct {
    const char* request;
    const char* status;
  } cases[] = {
      {"HEAD /sync.html HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
      {"POST /sync.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"DELETE /update HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"HEAD /update?sv=0 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"GET /sync.html HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /sync.html HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},  // no Host
      {"GET /sync.html HTTP/1.1\r\nHost: x\r\nNoColon\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /sync.html HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusLine(c.request), c.status) << c.request;
  // What is no request at all gets no answer: the connection is closed.
  RawConnection garbage(port);
  garbage.Send("GARBAGE\r\n\r\n");
  bool closed = false;
  EXPECT_EQ(garbage.Receive(milliseconds(3000), &closed), "");
  EXPECT_TRUE(closed);
  // Headers beyond the per-connection limit are refused, not stored.
  const std::string huge = "GET /sync.html HTTP/1.1\r\nHost: x\r\nX-Big: " +
                           std::string(64 * 1024, 'z') + "\r\n\r\n";
  const std::string status = StatusLine(huge);
  EXPECT_TRUE(status.empty() || status.starts_with("HTTP/1.1 4")) << status;
  RawConnection head(port);
  head.Send("HEAD /sync.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string answer = head.Receive(milliseconds(3000));
  EXPECT_TRUE(answer.ends_with("\r\n\r\n")) << "HEAD answered with a body";
  EXPECT_TRUE(StillServes());
}

// A client that stops in the middle of its headers or its body is cut off by the time-outs
// (here one second each), so it holds nothing for long.
TEST_F(BadClientTest, SlowClientsAreCutOff) {
  RawConnection headers(port), body(port);
  headers.Send("GET /sync.html HTTP/1.1\r\nHost: x\r\n");
  body.Send("GET /sync.html HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n0123456789");
  bool closed = false;
  headers.Receive(milliseconds(10000), &closed);
  EXPECT_TRUE(closed) << "the header time-out did not close the connection";
  body.Receive(milliseconds(10000), &closed);
  EXPECT_TRUE(closed) << "the read time-out did not close the connection";
  EXPECT_TRUE(StillServes());
}

// Idle connections, fresh or kept alive after a request, cost no worker: a clock's request
// among 300 of them is answered.
TEST_F(BadClientTest, IdleConnectionsDoNotStarveNewRequests) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(idle.back()->ok()) << i;
    if (i % 2) {
      idle.back()->Send("GET /status.txt HTTP/1.1\r\nHost: x\r\n\r\n");
      ASSERT_TRUE(idle.back()->Receive(milliseconds(3000)).starts_with("HTTP/1.1 200")) << i;
    }
  }
  httplib::Client clock("127.0.0.1", port);
  clock.set_connection_timeout(2);
  clock.set_read_timeout(2);
  auto res = clock.Get(kStatusPath);
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace kw::server::test
