// orvtime's lines and waybar's JSON object.
#include "orvtime/time_lines.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// The second server has no cached time, and its name holds a quote and a backslash for JSON
// escaping. Chaos time is 2 h 05 min 59 s.
GameClockSnapshot TwoServers() {
  GameClockSnapshot s;
  s.servers = {{"ディアナ", true, {1, 7, 5, 59}}, {"Say \"hi\"\\", false, {}}};
  s.chaosPhase = 3;
  s.chaosSeconds = 2 * 3600 + 5 * 60 + 59;
  return s;
}

TEST(TimeLines, PlainLinesAndTheServerChosen) {
  const GameClockSnapshot s = TwoServers();
  // Index -1 prints every server, and a valid index prints only that one.
  EXPECT_EQ(PlainOutput(s, -1), "ディアナ 冥の日 07:05\nSay \"hi\"\\ no cached time base\n");
  EXPECT_EQ(PlainOutput(s, 0), "ディアナ 冥の日 07:05\n");
  EXPECT_EQ(FindServer(s, ""), 0);
  EXPECT_EQ(FindServer(s, "Say \"hi\"\\"), 1);
  // FindServer matches whole names only, and an empty name gives 0.
  EXPECT_EQ(FindServer(s, "ディア"), -1);
  // The 59 seconds are dropped rather than rounded up.
  EXPECT_EQ(ChaosLine(s), "カオス終了まで 2時間05分");
}

TEST(TimeLines, JsonForWaybar) {
  GameClockSnapshot s = TwoServers();
  EXPECT_EQ(JsonOutput(s, 1),
            "{\"text\": \"Say \\\"hi\\\"\\\\ no cached time base\", "
            "\"tooltip\": \"ディアナ 冥の日 07:05\\nSay \\\"hi\\\"\\\\ no cached time base\\nカオス終了まで 2時間05分\", "
            "\"class\": \"\"}\n");
  s.maintenance = true;
  s.servers[0].name = "a\tb\x01";
  const std::string json = JsonOutput(s, 0);
  EXPECT_NE(json.find("\"text\": \"a\\tb\\u0001 冥の日 07:05\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"class\": \"maintenance\"}"), std::string::npos) << json;
}

}  // namespace
}  // namespace kw
