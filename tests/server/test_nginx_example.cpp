// server/nginx.conf.example run by a real nginx in front of a real orvclockd: the published
// files come out with the bytes and headers orvclockd gives them, and a remote update passes
// through with the client's address as nginx saw it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "common/file_io.h"
#include "tests/server/orvclockd_process.h"
#include "tests/server/server_fixture.h"
#include "tests/support/peers.h"

namespace kw::server::test {
namespace {

// nginx is found on the search path. If it is missing, the test fails instead of being skipped.
TEST(NginxExample, ServesThePublishedFilesAsOrvclockdDoesAndPassesUpdates) {
  const std::string nginx = kw::test::FindProgram("nginx");
  ASSERT_FALSE(nginx.empty()) << "nginx is installed by scripts/setup-debian.sh";
  kw::test::TempDir dir;
  const std::string db = dir.File("orvclockd.db"), www = dir.File("www");
  // Each preparation step is a separate orvclockd run on the same database and must exit with 0.
  // This leaves one server, with a base of now, for the served process to publish.
  ASSERT_EQ(RunOrvclockd({"--db", db, "add-server", "Diana", "DIA"}), 0);
  ASSERT_EQ(RunOrvclockd({"--db", db, "set-base", "Diana", FormatIniDateTime(SystemClock().Now()),
                          "3", "12", "30"}),
            0);
  // No installer address is given, and /upgrade.txt is not among the paths compared below.
  ASSERT_EQ(RunOrvclockd({"--db", db, "publish-version", "3.1.0.7", "2026/12/01", "http://x/"}), 0);
  // nginx needs its port written into its configuration, so one is picked before it starts.
  // orvclockd instead takes port 0 and reports the port it got.
  const int nginxPort = kw::test::FreeLoopbackPort();
  const std::string publicUrl = "http://127.0.0.1:" + std::to_string(nginxPort);
  // The public URL is the nginx front, so pages that name their own address match through either
  // door. Trusting loopback as a proxy makes orvclockd take the client address from what nginx
  // forwards. The update user and password are the credentials used for the update at the end.
  OrvclockdProcess server({"--db", db, "serve", "--port", "0", "--public-url", publicUrl,
                           "--publish", www, "--trusted-proxy", "127.0.0.1", "--update-user",
                           "clock", "--update-pass", "shared"});
  ASSERT_GT(server.port(), 0) << server.firstLine();

  // The example's server block, on test ports and folders.
  std::string example;
  ASSERT_TRUE(ReadWholeFile(KRONWEL_SOURCE "/server/nginx.conf.example", example));
  // Each pattern must match the example's text exactly. Otherwise the line stays as it is, and
  // nginx keeps the example's port, folder or upstream, so the requests through the front then
  // fail.
  example = std::regex_replace(example, std::regex("listen 80;"), "listen 127.0.0.1:" + std::to_string(nginxPort) + ";");
  example = std::regex_replace(example, std::regex("root /var/lib/orvclockd/www;"), "root " + www + ";");
  example = std::regex_replace(example, std::regex("server 127\\.0\\.0\\.1:8080;"),
                               "server 127.0.0.1:" + std::to_string(server.port()) + ";");
  // The example is only a server block, so it is wrapped in a minimal main configuration. The pid
  // file and every temp path point into the test folder. "user root" is added only when running as
  // root, since nginx would otherwise run its workers as its default unprivileged user.
  std::string conf = std::string(geteuid() == 0 ? "user root;\n" : "") +
                     "worker_processes 1;\npid " + dir.File("nginx.pid") + ";\nevents {}\nhttp {\n"
                     "  access_log off;\n  client_body_temp_path " + dir.File("body") +
                     ";\n  proxy_temp_path " + dir.File("proxy") + ";\n  fastcgi_temp_path " +
                     dir.File("fcgi") + ";\n  uwsgi_temp_path " + dir.File("uwsgi") +
                     ";\n  scgi_temp_path " + dir.File("scgi") + ";\n" + example + "}\n";
  ASSERT_TRUE(WriteFileAtomically(dir.File("nginx.conf"), conf, 0644));
  // "daemon off" keeps nginx in the foreground as the child that PeerProcess started, with its
  // output and error log in the test folder.
  kw::test::PeerProcess proxy({nginx, "-p", dir.path(), "-e", dir.File("error.log"), "-c",
                               dir.File("nginx.conf"), "-g", "daemon off;"},
                              dir.File("nginx.out"));
  httplib::Client front("127.0.0.1", nginxPort), origin("127.0.0.1", server.port());
  // Polls for up to 100 × 50 ms = 5 s until nginx answers. There is no assertion here; a front
  // that never comes up fails at the comparisons below.
  for (int i = 0; i < 100 && !front.Get("/sync.html"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  const std::string cfg = std::string("/cfg/httpctrl.cfg.") + KRONWEL_VERSION;
  // The list holds const char* elements, hence cfg.c_str(). Each one is copied into the
  // std::string path.
  for (const std::string path : {"/sync.html", "/maintenance.txt", "/version.txt", "/calendar.ics",
                                 cfg.c_str(), "/status.txt"}) {
    auto a = front.Get(path), b = origin.Get(path);
    ASSERT_TRUE(a && b) << path;
    EXPECT_EQ(a->status, 200) << path;
    // Only these two headers are compared, because headers such as Date and Server are set by each
    // server on its own.
    for (const char* h : {"Cache-Control", "Content-Type"})
      EXPECT_EQ(a->get_header_value(h), b->get_header_value(h)) << path << " " << h;
    if (path != "/status.txt") EXPECT_EQ(a->body, b->body) << path;  // status: another second
  }
  // A configuration set for another clock version comes from orvclockd itself.
  EXPECT_EQ(front.Get("/cfg/httpctrl.cfg.9.9")->body, origin.Get("/cfg/httpctrl.cfg.9.9")->body);
  // A dot-file path must not be served through nginx.
  EXPECT_EQ(front.Get("/.publish.lock")->status, 404);

  // A remote update through nginx: a forged first X-Forwarded-For entry does not count.
  const DateTimeParts p = DecodeDateTime(FromMs(ToMs(SystemClock().Now()) - 5000));
  char query[200];
  std::snprintf(query, sizeof query,
                "/update?sv=0&mw=3&mh=12&mn=30&ry=%d&rm=%d&rd=%d&rh=%d&rn=%d&rs=%d&rms=0&upi=9",
                p.year, p.month, p.day, p.hour, p.minute, p.second);
  // These are the credentials that orvclockd created from --update-user and --update-pass.
  front.set_basic_auth("clock", "shared");
  auto res = front.Get(query, {{"X-Forwarded-For", "203.0.113.5"}});
  ASSERT_TRUE(res);
  std::string log;
  // The error log is read before the status check, so a failure prints what nginx logged.
  ReadWholeFile(dir.File("error.log"), log);
  EXPECT_EQ(res->status, 200) << log;
  std::string error;
  // The store is opened directly on the database the running server uses.
  auto store = Store::Open(db, &error);
  ASSERT_TRUE(store) << error;
  const auto reports = store->Reports("Diana", 1);
  ASSERT_EQ(reports.size(), 1u);
  // The recorded address is loopback, where nginx saw the client, not the forged forwarding entry.
  EXPECT_EQ(reports[0].address, "127.0.0.1");
}

}  // namespace
}  // namespace kw::server::test
