// The radio sensor: the program page scan, and its scans against nginx.
#include "clock/online/u_orvradisensor.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/cp932.h"
#include "tests/support/peers.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

using test::At;
using Fields = std::vector<std::string>;

// ---- The program page scan --------------------------------------------------------------

TRadioStation Station() {
  // Only ProcNameKey is set here, yet the scans below still end titles at "</b>" and find the
  // "OFFRECO" marker, so the cases rely on the default values of TRadioStation for the other keys.
  TRadioStation st;
  st.StationName = "Velmora FM";
  st.StationURL = "http://radio.example/listen";
  st.ProcNameKey = "<b>";
  return st;
}

// Keeps the captions of the shows whose Offreco flag equals offreco, in scan order, so listed and
// off-the-record shows can be compared separately.
std::vector<std::string> Captions(const std::vector<TRadioInfo>& shows, bool offreco) {
  std::vector<std::string> out;
  for (const auto& s : shows)
    if (s.Offreco == offreco) out.push_back(s.Caption);
  return out;
}

TEST(ProgramPage, TitlesBetweenTheKeys) {
  // Only two shows come back, because the third "<b>" has no end key after it. Each caption is the
  // station name in parentheses, a space and the text between the keys, for example "(Velmora FM)
  // Morning Show", and the show's URL is StationURL.
  const auto shows = ScanProgramPage(Station(), "<html><b>Morning Show</b> <b>Night</b><b>no end");
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0], (TRadioInfo{"(Velmora FM) Morning Show", "http://radio.example/listen", false}));
  EXPECT_EQ(shows[1].Caption, "(Velmora FM) Night");
}

// ProcStartLn 3 makes the scan begin at the third line, so the two lines before it yield nothing
// even though they hold both keys. The page is CP932 bytes while the keys and the expected caption
// are UTF-8, so the scan bridges the two encodings. The title ends at the first end key after the
// name key: in "『冒険』の時間』" that is the one right after 冒険, which gives "(Velmora FM) 『冒険".
TEST(ProgramPage, StartLineAndKeysInCp932) {
  TRadioStation st = Station();
  st.ProcStartLn = 3;
  st.ProcNameKey = "番組：";
  st.ProcEndKey = "』";
  std::string page;
  ASSERT_TRUE(Utf8ToCp932("番組：skipped』\r\n番組：also skipped』\r\n番組：『冒険』の時間』\r\n", page));
  EXPECT_EQ(Captions(ScanProgramPage(st, page), false), (Fields{"(Velmora FM) 『冒険"}));
  st.ProcStartLn = 1000000;  // more lines than the page: the rest after the last one
  EXPECT_TRUE(ScanProgramPage(st, page).empty());
}

// Each case gives OffrecoTail, OffrecoLen and the expected listed and off-the-record captions. In
// the 17-byte case, the window counted from the start of "</b>" spans 4 + 6 + 7 = 17 bytes, which
// just reaches the end of OFFRECO. In the 10-byte case the marker begins 14 bytes after the end
// key, so it is missed. A negative OffrecoLen finds no marker.
TEST(ProgramPage, OffTheRecordMarker) {
  const struct {
    const char* page;
    std::string tail;
    int len;
    Fields listed, offreco;
  } cases[] = {
      // The marker soon after the title, in any case.
      {"<b>A</b> offreco <b>B</b>", "", 256, {"(Velmora FM) B"}, {"(Velmora FM) A"}},
      // The search stops at the next title: the marker after it belongs to that one.
      {"<b>A</b> <b>B</b> OFFRECO", "", 256, {"(Velmora FM) A"}, {"(Velmora FM) B"}},
      // Beyond OffrecoLen bytes it is not seen.
      {"<b>A</b>0123456789OFFRECO", "", 10, {"(Velmora FM) A"}, {}},
      {"<b>A</b>012345OFFRECO", "", 17, {}, {"(Velmora FM) A"}},  // counted from the end key
      // OffrecoTail ends the search where it stands, and overrides OffrecoLen.
      {"<b>A</b></tr>OFFRECO<b>B</b> OFFRECO", "</tr>", 256, {"(Velmora FM) A"}, {"(Velmora FM) B"}},
      {"<b>A</b> 0123456789012345 OFFRECO</tr>", "</tr>", 4, {}, {"(Velmora FM) A"}},
      // A tail that is not there: OffrecoLen.
      {"<b>A</b> OFFRECO", "</tr>", 256, {}, {"(Velmora FM) A"}},
      {"<b>A</b> OFFRECO", "", -5, {"(Velmora FM) A"}, {}},
  };
  // A fresh station for each case keeps one case's tail and length from leaking into the next, and
  // any failure prints the page.
  for (const auto& c : cases) {
    TRadioStation st = Station();
    st.OffrecoTail = c.tail;
    st.OffrecoLen = c.len;
    const auto shows = ScanProgramPage(st, c.page);
    EXPECT_EQ(Captions(shows, false), c.listed) << c.page;
    EXPECT_EQ(Captions(shows, true), c.offreco) << c.page;
  }
}

// Empty keys give no shows at all, rather than a match at every position.
TEST(ProgramPage, KeysThatFindNothing) {
  TRadioStation st = Station();
  EXPECT_TRUE(ScanProgramPage(st, "<html>nothing here</html>").empty());
  st.ProcNameKey = "";
  EXPECT_TRUE(ScanProgramPage(st, "<b>A</b>").empty());
  st = Station();
  st.ProcEndKey = "";
  EXPECT_TRUE(ScanProgramPage(st, "<b>A</b>").empty());
  st.ProcEndKey = "</i>";  // an end key that is missing after one title and present after the next
  // The end key is searched for from the name key onward, so it is found only after B and the
  // caption swallows "</b><b>". The second "<b>" lies inside that title, so no second show
  // appears.
  EXPECT_EQ(Captions(ScanProgramPage(st, "<b>A</b><b>B</i>"), false), (Fields{"(Velmora FM) A</b><b>B"}));
}

// ProgramPageAddress puts ProcPort after the host only when the URL names no port and the port is
// not 80. An explicit port wins. Colons in the user info, in the query and inside IPv6 brackets
// are not taken for a port. A URL without a scheme is left as it is, and 70000, beyond the port
// range, is ignored.
TEST(ProgramPage, ProcPortFillsInAMissingPort) {
  const struct {
    const char* url;
    int port;
    const char* address;
  } cases[] = {
      {"http://radio.example/onair.html", 80, "http://radio.example/onair.html"},
      {"http://radio.example/onair.html", 8000, "http://radio.example:8000/onair.html"},
      {"http://radio.example", 8000, "http://radio.example:8000"},
      {"http://radio.example:9000/a", 8000, "http://radio.example:9000/a"},
      {"http://user:pw@radio.example/a?x=1:2", 8000, "http://user:pw@radio.example:8000/a?x=1:2"},
      {"http://[::1]/a", 8000, "http://[::1]:8000/a"},
      {"http://[::1]:81/a", 8000, "http://[::1]:81/a"},
      {"radio.example/a", 8000, "radio.example/a"},
      {"http://radio.example/a", 70000, "http://radio.example/a"},
  };
  for (const auto& c : cases) {
    TRadioStation st;
    st.ProcURL = c.url;
    st.ProcPort = c.port;
    EXPECT_EQ(ProgramPageAddress(st), c.address) << c.url;
  }
}

// ---- Scans against a real web server ----------------------------------------------------

class RadioScan : public ::testing::Test {
 protected:
  // Fails the test at the start, with nginx's error log, when the web server did not come up.
  void SetUp() override { ASSERT_TRUE(web.ok()) << web.ErrorLog(); }

  // Stations: name, program page path (empty: no StationURL).
  void WriteList(const std::vector<std::pair<std::string, std::string>>& stations, std::string extra = "") {
    // Builds mrlist.cfg in the layout TOrvRadi reads. An [OrvRadiSensor] section holds the
    // interval, the agent name and the station count, followed by one [ServerN] section per
    // station, numbered from 1, each with "<b>" and "</b>" as keys.
    std::string text = "[OrvRadiSensor]\nCheckInterval=120\nHTMLAgentName=KronwelRadio/1\nStationNum=" +
                       std::to_string(stations.size()) + "\n";
    for (size_t i = 0; i < stations.size(); ++i) {
      text += "[Server" + std::to_string(i + 1) + "]\nStationName=" + stations[i].first + "\n";
      // A station with no path gets no StationURL and a ProcURL of /none, so Requests("/none") can
      // show that it was never fetched.
      if (!stations[i].second.empty()) text += "StationURL=http://listen.example/" + stations[i].first + "\n";
      text += "ProcURL=" + web.url(stations[i].second.empty() ? "/none" : stations[i].second) +
              "\nProcNameKey=<b>\nProcEndKey=</b>\n";
    }
    test::WriteWindowsFile(dir.File("mrlist.cfg"), text + extra);
  }
  // Counts the access-log lines that start with "GET <uri> ". rfind at position 0 tests for a
  // prefix, and the trailing space keeps "/a.html" from matching a longer path.
  int Requests(std::string_view uri) const {
    int n = 0;
    for (const std::string& line : web.AccessLines())
      if (line.rfind("GET " + std::string(uri) + " ", 0) == 0) ++n;
    return n;
  }

  test::NginxPeer web;
  test::TempDir dir;
  // The clock is manual, so the scan's once-a-minute limit moves only when a test calls AdvanceMs.
  ManualClock clock{At(2026, 12, 11, 21, 0)};
  test::MemoryLog log;
};

TEST_F(RadioScan, ReadsTheStationList) {
  WriteList({{"A", "/a.html"}, {"B", ""}});
  TOrvRadi radi(dir.path(), clock, &log);
  EXPECT_EQ(radi.CheckInterval, 120);
  EXPECT_EQ(radi.HTMLAgentName, "KronwelRadio/1");
  ASSERT_EQ(radi.Stations.size(), 2u);
  EXPECT_EQ(radi.Stations[0].ProcEndKey, "</b>");
  EXPECT_EQ(radi.Stations[0].OffrecoKey, "OFFRECO");
  EXPECT_EQ(radi.Stations[0].OffrecoLen, 256);
  EXPECT_EQ(radi.Stations[1].StationURL, "");

  test::TempDir empty;  // no mrlist.cfg: no stations, the defaults
  TOrvRadi none(empty.path(), clock);
  EXPECT_TRUE(none.Stations.empty());
  EXPECT_EQ(none.CheckInterval, 300);
  // With no stations, Scan still reports success and leaves RadioList empty.
  EXPECT_TRUE(none.Scan());
  EXPECT_TRUE(none.RadioList.empty());

  // A damaged station count does not stall the start.
  test::WriteWindowsFile(empty.File("mrlist.cfg"), "[OrvRadiSensor]\nStationNum=2000000000\n");
  TOrvRadi huge(empty.path(), clock, &log);
  EXPECT_EQ(huge.Stations.size(), static_cast<size_t>(TOrvRadi::kMaxStations));
}

// Five stations cover the cases. A has a duplicate and an off-the-record show, C has no
// StationURL, D's page is missing and E's page is empty. The missing and empty pages add no shows,
// and the scan still succeeds.
TEST_F(RadioScan, AnnouncesNewShowsOnceAndScansAtMostOnceAMinute) {
  WriteList({{"A", "/a.html"}, {"B", "/b.html"}, {"C", ""}, {"D", "/missing.html"}, {"E", "/empty.html"}});
  web.Put("/a.html", "<b>Morning</b><b>Morning</b><b>Secret</b> OFFRECO");
  web.Put("/b.html", "<b>Talk</b>");
  web.Put("/empty.html", "");
  TOrvRadi radi(dir.path(), clock, &log);

  ASSERT_TRUE(radi.Scan());
  // Duplicate titles stay in RadioList as separate entries.
  EXPECT_EQ(Captions(radi.RadioList, false), (Fields{"(A) Morning", "(A) Morning", "(B) Talk"}));
  EXPECT_EQ(Captions(radi.RadioList, true), (Fields{"(A) Secret"}));
  EXPECT_TRUE(radi.AnnounceWaiting);
  // The off-the-record show is listed but left out of the announcement, whose lines each end in
  // "放送中" and CRLF.
  EXPECT_EQ(radi.Announcement, "(A) Morning 放送中\r\n(A) Morning 放送中\r\n(B) Talk 放送中\r\n");
  // The access log records the user agent taken from HTMLAgentName and a fixed Kronwel_Internal
  // referer.
  const std::string line = web.AccessLineFor("/a.html");
  EXPECT_NE(line.find("ua=\"KronwelRadio/1\""), std::string::npos) << line;
  EXPECT_NE(line.find("ref=\"Kronwel_Internal\""), std::string::npos) << line;
  EXPECT_EQ(Requests("/none"), 0);  // no StationURL: not scanned
  radi.ClearAnnouncement();

  // Within a minute (either way) nothing is fetched and the results stay.
  web.Put("/b.html", "<b>Talk</b><b>News</b>");
  // Measured from the first scan, +59 s and then −59 s both fall within a minute, so neither scan
  // fetches anything and moving the clock back does not force a fetch.
  clock.AdvanceMs(59000);
  EXPECT_TRUE(radi.Scan());
  clock.AdvanceMs(-118000);
  EXPECT_TRUE(radi.Scan());
  EXPECT_EQ(Requests("/a.html"), 1);
  EXPECT_EQ(Requests("/b.html"), 1);
  EXPECT_EQ(radi.RadioList.size(), 4u);
  EXPECT_FALSE(radi.AnnounceWaiting);

  // A minute later: only the new show is announced.
  clock.AdvanceMs(59000 + 60000);
  // Trace: the clock stands at −59 s, and adding 119 s gives +60 s from the first fetch, so
  // exactly one minute is enough to scan again. Talk was announced before, so only News is
  // announced now.
  ASSERT_TRUE(radi.Scan());
  EXPECT_EQ(Requests("/b.html"), 2);
  EXPECT_EQ(radi.Announcement, "(B) News 放送中\r\n");
  radi.ClearAnnouncement();

  // A show that drops out and comes back is announced again.
  web.Put("/b.html", "<b>News</b>");
  clock.AdvanceMs(60000);
  // Dropping Talk announces nothing but also forgets Talk, so its return counts as new.
  radi.Scan();
  EXPECT_FALSE(radi.AnnounceWaiting);
  web.Put("/b.html", "<b>Talk</b><b>News</b>");
  clock.AdvanceMs(60000);
  radi.Scan();
  EXPECT_EQ(radi.Announcement, "(B) Talk 放送中\r\n");
}

// A server that accepts the connection but never answers costs station A its shows, without
// failing the scan or dropping B's show.
TEST_F(RadioScan, AStationThatDoesNotAnswerIsSkipped) {
  test::SilentTcpServer silent;
  WriteList({{"A", "/a.html"}, {"B", "/b.html"}});
  web.Put("/b.html", "<b>Talk</b>");
  TOrvRadi radi(dir.path(), clock, &log);
  radi.Stations[0].ProcURL = silent.url("/a.html");
  ASSERT_TRUE(radi.Scan());
  EXPECT_EQ(Captions(radi.RadioList, false), (Fields{"(B) Talk"}));
}

TEST_F(RadioScan, ProcPortReachesTheServer) {
  WriteList({{"A", "/a.html"}});
  web.Put("/a.html", "<b>Talk</b>");
  TOrvRadi radi(dir.path(), clock, &log);
  // ProcURL names no port, so ProcPort carries the request to nginx's port, and B's show arriving
  // proves the filled-in address was used.
  radi.Stations[0].ProcURL = "http://127.0.0.1/a.html";
  radi.Stations[0].ProcPort = web.port();
  ASSERT_TRUE(radi.Scan());
  EXPECT_EQ(Captions(radi.RadioList, false), (Fields{"(A) Talk"}));
}

}  // namespace
}  // namespace kw
