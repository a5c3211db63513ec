// Publishing the read-only resources as static files: the files carry the bytes the server
// answers, a serving orvclockd keeps them current, and a failed write keeps the old file.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "common/file_io.h"
#include "server/cli.h"
#include "server/publish.h"
#include "tests/server/orvclockd_process.h"
#include "tests/server/server_fixture.h"


namespace kw::server::test {
namespace {

// Configuration files carry the build's version as a suffix: for version X, httpctrl.cfg becomes
// httpctrl.cfg.X.
const std::string kCfgSuffix = std::string(".") + KRONWEL_VERSION;

// A failed read is recorded without stopping the test and gives an empty string, so the
// comparisons that follow still run.
std::string Read(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

class PublishTest : public ServerTest {
 protected:
  // Runs the command-line tool in-process on the fixture's database and fake clock. Standard
  // output is dropped, and err is emptied first, so err.str() shows only this call's errors.
  int Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", dir.File("orvclockd.db")});
    std::ostringstream out;
    err.str("");
    return RunCli(args, out, err, &clock);
  }
  // Sets up three servers: one with a base, one whose name and marker are not ASCII, and one with
  // only a status and no base. It also adds a maintenance slot and a version whose installer
  // address makes upgrade.txt exist.
  void FillState() {
    AddServer("Diana", "DIA");
    AddServer("森の国", "森");
    AddServer("Nobase", "NOB");
    std::string error;
    ASSERT_TRUE(store->SetBase("Diana", AtMs(2026, 12, 11, 19, 58, 7, 42), 0, 6, 0,
                               AtMs(2026, 12, 11, 19, 59, 0), &error)) << error;
    ASSERT_TRUE(store->SetBase("森の国", AtMs(2026, 12, 11, 8, 9, 10, 5), 1, 0, 30,
                               AtMs(2026, 12, 11, 8, 9, 11), &error)) << error;
    ASSERT_TRUE(store->SetStatus("Nobase", 0, 3, 4, &error)) << error;
    Maintenance m;
    m.slots[2] = {true, AtMs(2026, 12, 24, 0, 0), 3600, 7200, "臨時メンテ"};
    ASSERT_TRUE(store->SetMaintenance(m, &error)) << error;
    LatestVersion v{{3, 1, 0, 7}, 2026, 12, 1, "http://dl.example/", "http://dl.example/setup.exe"};
    ASSERT_TRUE(store->PublishVersion(v, &error)) << error;
  }
  std::ostringstream err;
};

TEST_F(PublishTest, PublishedFilesAreTheServersAnswersByteForByte) {
  FillState();
  ServerOptions options;
  // The serving fixture gets the same base URL and credentials as the publish command below, so
  // its answers can match the files byte for byte.
  options.publish = {"http://clock.example", "alice", "secret"};
  Start(options);
  const std::string folder = dir.File("www");
  ASSERT_EQ(Cli({"publish", "--dir", folder, "--base-url", "http://clock.example", "--update-user",
                 "alice", "--update-pass", "secret"}),
            0)
      << err.str();

  const std::set<std::string> expected = {
      "sync.html", "maintenance.txt", "status.txt", "version.txt", "upgrade.txt", "calendar.ics",
      "cfg/httpctrl.cfg" + kCfgSuffix, "cfg/urllist.cfg" + kCfgSuffix,
      "cfg/mrlist.cfg" + kCfgSuffix};
  std::set<std::string> found;
  // Files whose names start with "." are skipped. Relative paths keep the cfg/ subfolder in the
  // names being compared.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file() && !e.path().filename().string().starts_with("."))
      found.insert(std::filesystem::relative(e.path(), folder).string());
  EXPECT_EQ(found, expected);

  for (const auto& path : expected) {
    auto res = client->Get("/" + path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(Read(folder + "/" + path), res->body) << path;
    struct stat st {};
    ASSERT_EQ(stat((folder + "/" + path).c_str(), &st), 0);
    // The mask also keeps the setuid, setgid and sticky bits, so the mode must be exactly 0644.
    EXPECT_EQ(st.st_mode & 07777, 0644u) << path;
  }

  // Without an installer address the server answers 404, so the published copy goes; without
  // any change the other files are not rewritten.
  struct stat before {};
  // The inode is recorded because a rewrite replaces the file under a new inode, while an
  // untouched file keeps the old one.
  ASSERT_EQ(stat((folder + "/sync.html").c_str(), &before), 0);
  ASSERT_EQ(Cli({"publish-version", "3.1.0.8", "2026/12/02", "http://dl.example/"}), 0) << err.str();
  ASSERT_EQ(Cli({"publish", "--dir", folder, "--base-url", "http://clock.example", "--update-user",
                 "alice", "--update-pass", "secret"}),
            0)
      << err.str();
  EXPECT_EQ(client->Get("/upgrade.txt")->status, 404);
  EXPECT_FALSE(std::filesystem::exists(folder + "/upgrade.txt"));
  EXPECT_EQ(Read(folder + "/version.txt"), client->Get("/version.txt")->body);
  struct stat after {};
  ASSERT_EQ(stat((folder + "/sync.html").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // Exit code 2 for a publish command without --dir.
  EXPECT_EQ(Cli({"publish", "--base-url", "http://clock.example"}), 2);  // no --dir
}

TEST_F(PublishTest, AFileThatCannotBeWrittenKeepsItsOldBytesAndTheOthersAreStillWritten) {
  FillState();
  const std::string folder = dir.File("www");
  // No update credentials are given for this call.
  const PublishOptions options{"http://clock.example", "", ""};
  const TimeZone zone = *TimeZone::Named("Asia/Tokyo");
  std::string error;
  ASSERT_TRUE(PublishTo(folder, *store, options, zone, ToMs(clock.Now()), &error)) << error;
  const std::string oldSync = Read(folder + "/sync.html");
  const std::string oldStatus = Read(folder + "/status.txt");

  // Both Diana's base and its status change, so both sync.html and status.txt have new content to
  // write.
  ASSERT_TRUE(store->SetBase("Diana", AtMs(2026, 12, 11, 19, 59, 0), 2, 3, 4,
                             AtMs(2026, 12, 11, 20, 0), &error)) << error;
  ASSERT_TRUE(store->SetStatus("Diana", 0, 0, 0, &error)) << error;
  // A directory in the place of the temporary file makes the write of sync.html fail.
  std::filesystem::create_directory(folder + "/sync.html.tmp");
  error.clear();
  EXPECT_FALSE(PublishTo(folder, *store, options, zone, ToMs(clock.Now()), &error));
  EXPECT_NE(error.find("sync.html"), std::string::npos) << error;
  EXPECT_EQ(Read(folder + "/sync.html"), oldSync);
  // status.txt changed, so the failure of one file did not stop the others.
  EXPECT_NE(Read(folder + "/status.txt"), oldStatus);

  std::filesystem::remove(folder + "/sync.html.tmp");
  ASSERT_TRUE(PublishTo(folder, *store, options, zone, ToMs(clock.Now()), &error)) << error;
  // Once the obstacle is removed, the next publish writes sync.html as the current sync page.
  EXPECT_EQ(Read(folder + "/sync.html"), SyncPage(store->Servers()));
}

// The real process: serve --publish writes the folder before it answers, rewrites it before
// an accepted remote update is answered, and follows admin commands from other processes.
TEST_F(PublishTest, ServingProcessKeepsTheFolderCurrent) {
  ASSERT_EQ(Cli({"add-server", "Diana", "DIA"}), 0) << err.str();
  ASSERT_EQ(Cli({"add-user", "alice", "secret", "--trusted"}), 0) << err.str();
  const std::string folder = dir.File("www");
  const std::string db = dir.File("orvclockd.db");

  // No --public-url is given here, unlike the nginx test.
  OrvclockdProcess server({"--db", db, "serve", "--port", "0", "--publish", folder});
  ASSERT_GT(server.port(), 0) << server.firstLine();
  httplib::Client http("127.0.0.1", server.port());

  const std::string empty = Read(folder + "/sync.html");
  // Diana has no base yet, so its marker is not on the page.
  EXPECT_EQ(empty.find("DIA"), std::string::npos);
  EXPECT_EQ(Read(folder + "/cfg/httpctrl.cfg" + kCfgSuffix),
            http.Get("/cfg/httpctrl.cfg" + kCfgSuffix)->body);

  // The process runs on the system clock: a base ten seconds ago is in range.
  const DateTimeParts p = DecodeDateTime(FromMs(ToMs(SystemClock().Now()) - 10000));
  char query[200];
  std::snprintf(query, sizeof query,
                "/update?sv=0&mw=3&mh=12&mn=30&ry=%d&rm=%d&rd=%d&rh=%d&rn=%d&rs=%d&rms=0&upi=1",
                p.year, p.month, p.day, p.hour, p.minute, p.second);
  http.set_basic_auth("alice", "secret");
  auto res = http.Get(query);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const std::string updated = Read(folder + "/sync.html");
  // The two cases in this test fit hour, minute and weekday in two digits each. Here mh=12, mn=30
  // and mw=3 give 123003.
  EXPECT_NE(updated.find("DIA 123003"), std::string::npos) << updated;
  // The file already equals the served page when the answer arrives, so the file was rewritten
  // before the update was answered.
  EXPECT_EQ(updated, http.Get("/sync.html")->body);

  // An admin command from another process: the watcher notices the database change.
  ASSERT_EQ(Cli({"add-server", "Pallas", "PAL"}), 0) << err.str();
  ASSERT_EQ(Cli({"set-base", "Pallas", "2026/12/11 19:00:00", "1", "2", "3"}), 0) << err.str();
  std::string now;
  // Up to 200 × 50 ms = 10 s for the watcher to notice the change.
  for (int i = 0; i < 200; ++i) {  // up to 10 s
    now = Read(folder + "/sync.html");
    if (now.find("PAL") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // set-base with 1, 2 and 3 gives 020301 in the same layout as above.
  EXPECT_NE(now.find("PAL 020301"), std::string::npos) << now;
  EXPECT_EQ(now, http.Get("/sync.html")->body);
}

// In publish mode the status file is written again even when nothing changed, so the time it
// carries never comes near the hour after which clocks take it for stale.
TEST_F(PublishTest, TheStatusFileIsRewrittenWithoutChanges) {
  FillState();
  const std::string folder = dir.File("www");
  std::ostringstream log;
  // Runs on the fixture's fake clock. Problems would go to the log stream, which is checked at the
  // end.
  Publisher publisher(*store, clock, folder, {"http://clock.example", "", ""},
                      *TimeZone::Named("Asia/Tokyo"), log);
  ASSERT_TRUE(publisher.Publish());
  // Starts watching the database in the background. The loop below relies on it rewriting
  // status.txt without any database change.
  ASSERT_TRUE(publisher.Watch(dir.File("orvclockd.db"), 20, 100));
  const std::string first = Read(folder + "/status.txt");
  // Only the clock moves, by 61 s. The database is not touched.
  clock.AdvanceMs(61000);
  std::string now = first;
  // Waits up to 250 × 20 ms = 5 s for a new status file.
  for (int i = 0; i < 250 && now == first; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    now = Read(folder + "/status.txt");
  }
  // 20:00:00 plus 61 s gives 20:01:01.
  EXPECT_EQ(Lines(now)[0], "2026/12/11 20:01:01");
  EXPECT_EQ(Lines(first)[0], "2026/12/11 20:00:00");
  EXPECT_TRUE(log.str().empty()) << log.str();
}

}  // namespace
}  // namespace kw::server::test
