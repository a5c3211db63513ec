// The operator's configuration files: refused unless the clock reads them as meant, stored,
// printed back, and served with the server's own addresses filled in where they are empty.
#include <gtest/gtest.h>

#include <sstream>

#include "clock/engine/u_orvtime.h"
#include "clock/online/u_directurl.h"
#include "common/cp932.h"
#include "common/file_io.h"
#include "common/ini_file.h"
#include "server/cli.h"
#include "tests/server/server_fixture.h"

namespace kw::server::test {
namespace {

// Converts to the CP932 bytes the clock's configuration files hold; the EXPECT fails the test if
// the text has no CP932 form.
std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp932(utf8, out));
  return out;
}

class ConfigTest : public ServerTest {
 protected:
  // Same as CliTest::Run: --db with this test's database, fresh out and err, and the manual clock.
  int Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", dir.File("orvclockd.db")});
    out.str("");
    err.str("");
    return RunCli(args, out, err, &clock);
  }
  // Writes the bytes to "<name>.in" in the temporary folder and hands that path to set-config;
  // returns the command's exit code.
  int SetConfig(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name + ".in");
    EXPECT_TRUE(WriteFileAtomically(path, bytes, 0644));
    return Cli({"set-config", name, path});
  }
  // Asks the running server for path with ".3.0" appended. Gives "no answer" instead of a body
  // when the request fails or the status is not 200, so such an answer differs from any expected
  // content.
  std::string Served(const std::string& path) {
    auto res = client->Get(path + ".3.0");
    return res && res->status == 200 ? res->body : "no answer";
  }
  std::ostringstream out, err;
};

// Each case must exit with 1 and name its reason on err. Bytes that are not CP932, including a
// UTF-8 byte order mark, are refused. So are sections and the stamp key the server writes itself,
// URLs that are not http or https, and lists with a wrong field count or a wrong level.
TEST_F(ConfigTest, FilesTheClockWouldReadOtherwiseAreRefusedWithTheReason) {
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"httpctrl", "[Interface]\r\nUpdateURL=http://x/\xFF\xFF\r\n", "not CP932"},
      {"httpctrl", "\xEF\xBB\xBF[Interface]\r\n", "not CP932"},
      {"httpctrl", "[ServerInfo]\r\nServers=1\r\n", "written by orvclockd"},
      {"httpctrl", "[realbase3]\r\nYp=1\r\n", "written by orvclockd"},
      {"httpctrl", "[GeneralSettingUpdate]\r\nstamp=123\r\n", "stamp"},
      {"httpctrl", "[Interface2]\r\nSyncURL=ftp://mirror/sync.html\r\n", "not an http or https"},
      {"httpctrl", "[Interface]\r\nUpdateEnabled=yes\r\n", "read as a number"},
      {"urllist", "0,x,\"Top\"\r\n1,menu\r\n", "line 2: 2 fields"},
      {"urllist", "0,x,\"Page\",javascript:alert(1)\r\n", "not an http or https"},
      {"urllist", "7,x,\"Page\",http://x/\r\n", "level"},
      {"mrlist", "[OrvRadiSensor]\r\nStationNum=2\r\n[Server1]\r\nStationURL=http://r/\r\nProcURL=http://r/p\r\n",
       "[Server2]: missing"},
      {"mrlist", "[OrvRadiSensor]\r\nStationNum=1\r\n[Server1]\r\nStationURL=file:///etc/passwd\r\n",
       "StationURL"},
      {"nofile", "x", "no configuration file named"},
  };
  // The cases run in order, and each refused file must leave nothing behind, as the two checks
  // after the loop confirm.
  for (const auto& c : cases) {
    EXPECT_EQ(SetConfig(c.name, c.bytes), 1) << c.bytes;
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
  }
  EXPECT_FALSE(store->ConfigFile("httpctrl"));
  EXPECT_FALSE(store->ConfigFile("urllist"));
}

TEST_F(ConfigTest, TheOperatorsFilesAreServedWithTheServersAddressesFilledIn) {
  // The update user and password set here are the ones expected to reach the clock as
  // UpdateAuthUser.
  AddServer("Diana", "DIA");
  ServerOptions options;
  options.publish.updateUser = "clocks";
  options.publish.updatePass = "shared";
  Start(options);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  // Kept to show that storing the operator's file changes what is served.
  const std::string before = Served(kHttpCtrlPath);

  const std::string httpctrl = Sjis(
      "; 私たちのコミュニティの時計サーバー\r\n"
      "[Interface]\r\nAgentName3=KronwelClient3\r\nUpdateEnabled=0\r\nUpdateURL=\r\n"
      "RemoteOption=https://info.example.org/maint.txt\r\n"
      "[Interface2]\r\nSyncURL=https://mirror.example.org/sync.html\r\n"
      "[Quest]\r\nUrl=https://survey.example.org/?v=$VERSION$&os=$OS$\r\n");
  ASSERT_EQ(SetConfig("httpctrl", httpctrl), 0) << err.str();
  ASSERT_EQ(Cli({"get-config", "httpctrl"}), 0) << err.str();
  // get-config prints exactly the bytes that were stored, with no conversion.
  EXPECT_EQ(out.str(), httpctrl);  // printed back byte for byte

  const std::string served = Served(kHttpCtrlPath);
  kw::test::TempDir folder;
  // The served file is written to a fresh folder and read by the clock's engine, as a clock would
  // read it.
  ASSERT_TRUE(WriteFileAtomically(folder.File("httpctrl.cfg"), served, 0644));
  TOrvTime engine(folder.path(), clock);
  // The server table comes from the database, not from the operator's file, which has none.
  EXPECT_EQ(engine.ServerSignature(), "D");                           // the database's table
  EXPECT_FALSE(engine.UpdateEnabled);                                 // the operator's
  EXPECT_EQ(engine.UpdateURL, base + "/update");                      // left empty: filled in
  EXPECT_EQ(engine.UpdateAuthUser, "clocks");
  EXPECT_EQ(engine.RemoteOption, "https://info.example.org/maint.txt");  // the operator's
  EXPECT_EQ(engine.SyncURL[0], base + "/sync.html");
  EXPECT_EQ(engine.SyncURL[1], "https://mirror.example.org/sync.html");
  IniFile ini(folder.File("httpctrl.cfg"));
  EXPECT_EQ(ini.ReadString("Quest", "Url", ""), "https://survey.example.org/?v=$VERSION$&os=$OS$");
  // The server adds where it serves this file, under [GeneralSettingUpdate].
  EXPECT_EQ(ini.ReadString("GeneralSettingUpdate", "HttpCtrl", ""), base + "/cfg/httpctrl.cfg");
  // Saved to compare with the stamp after another file of the set changes.
  const std::string stamp = ini.ReadString("GeneralSettingUpdate", "stamp", "");
  EXPECT_NE(Cp932ToUtf8(served).find("; 私たちのコミュニティ"), std::string::npos);  // kept
  EXPECT_NE(served, before);
  // One [GeneralSettingUpdate] only: Windows reads the first of two.
  EXPECT_EQ(served.find("[GeneralSettingUpdate]"), served.rfind("[GeneralSettingUpdate]"));

  // A change of any file of the set gives a new stamp; the lists are served as stored.
  const std::string urllist = Sjis("0,x,\"攻略\",https://wiki.example.org/\r\n");
  ASSERT_EQ(SetConfig("urllist", urllist), 0) << err.str();
  EXPECT_EQ(Served(kUrlListPath), urllist);
  // The served list still parses, as the clock would read it, to its single entry.
  EXPECT_EQ(ParseUrlList(Cp932ToUtf8(Served(kUrlListPath))).size(), 1u);
  kw::test::TempDir again;
  ASSERT_TRUE(WriteFileAtomically(again.File("httpctrl.cfg"), Served(kHttpCtrlPath), 0644));
  // Only urllist changed, yet httpctrl.cfg now carries a different stamp.
  EXPECT_NE(IniFile(again.File("httpctrl.cfg")).ReadString("GeneralSettingUpdate", "stamp", ""), stamp);
  ASSERT_EQ(SetConfig("mrlist", "[OrvRadiSensor]\r\nStationNum=0\r\n"), 0) << err.str();
  // mrlist is served exactly as stored.
  EXPECT_EQ(Served(kMrListPath), "[OrvRadiSensor]\r\nStationNum=0\r\n");

  // --served prints what the clocks get.
  ASSERT_EQ(Cli({"get-config", "httpctrl", "--served", "--base-url", base, "--update-user",
                 "clocks", "--update-pass", "shared"}),
            0)
      << err.str();
  // Given the same base URL and credentials as the server, --served prints exactly what the server
  // gives the clocks.
  EXPECT_EQ(out.str(), Served(kHttpCtrlPath));
}

}  // namespace
}  // namespace kw::server::test
