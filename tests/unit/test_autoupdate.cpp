// The self-update's rules without a server: versions compared as numbers, and the questions
// a click on the update balloon asks. Downloading and running the installer is tested against
// real servers in tests/integration/test_online_update.cpp.
#include "clock/update/u_autoupdate.h"

#include <gtest/gtest.h>

#include "clock/engine/u_orvtime.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

TEST(StartupInfo, VersionsCompareAsNumbers) {
  struct Case {
    const char *own, *latest;
    bool outdated;
  } cases[] = {
      {"1.2.10.0", "1.2.9.9", false}, {"1.2.9.9", "1.2.10.0", true}, {"3.0.0.0", "3.0.0.0", false},
      {"2.9.9.9", "3.0.0.0", true},   {"3.0.0.1", "3.0.0.0", false}, {"3,0,0,0", "3.0.0.1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOutdated(ParseVersion(c.own), ParseVersion(c.latest)), c.outdated) << c.own << " vs " << c.latest;
  // A part that is not a number, and the parts that are missing, all become 0.
  EXPECT_EQ(ParseVersion("7.x"), (std::array<int32_t, 4>{7, 0, 0, 0}));
}

TEST(UpdateNotice, TheQuestionsInTurn) {
  test::RecordingNotifier notifier;
  std::vector<std::string> opened;
  int updates = 0, restarts = 0;
  bool available = true, succeeds = false;
  std::string page = "http://example.org/kronwel/";
  const UpdateNoticeEnv env{.notifier = notifier,
                            .autoUpdateAvailable = [&] { return available; },
                            .autoUpdate = [&] { ++updates; return succeeds; },
                            .restart = [&] { ++restarts; },
                            .getUpgradeInfo = [&](TUpgradeInfo& u) { u = {}; u.Url = page; },
                            .openUrl = [&](const std::string& url) { opened.push_back(url); }};

  // A click on a balloon with any other title asks nothing.
  UpdateNoticeClick("Kronwel", env);  // another balloon
  EXPECT_TRUE(notifier.notices.empty());

  // Answers are used in order. The first accepts the update, autoUpdate fails, and the failure
  // message becomes the second notice; the second answer accepts the third notice, which opens the
  // page.
  notifier.answers = {true, true};  // update now; it fails; open the page
  UpdateNoticeClick(kUpdateSensorTitle, env);
  EXPECT_EQ(updates, 1);
  ASSERT_EQ(notifier.notices.size(), 3u);
  EXPECT_EQ(notifier.notices[1].text, "自動アップデートに失敗しました。");
  EXPECT_EQ(opened, std::vector<std::string>{page});

  // A successful update restarts the program after a single answer.
  succeeds = true;
  notifier.answers = {true};
  UpdateNoticeClick(kUpdateSensorTitle, env);
  EXPECT_EQ(restarts, 1);

  // With no auto update and an empty page URL, an OK/Cancel question offers a fixed web search
  // instead, and accepting it opens that search.
  available = false;
  page.clear();
  notifier.answers = {true};
  UpdateNoticeClick(kUpdateSensorTitle, env);
  EXPECT_EQ(notifier.notices.back().text, "配布元サイトURLの取得に失敗しました。\r\n代替手段として検索サイト(google)を開きますか？");
  EXPECT_EQ(notifier.lastButtons, QuestionButtons::OkCancel);
  EXPECT_EQ(opened.back(), "https://www.google.com/search?hl=ja&q=Kronwel&lr=lang_ja");
}

}  // namespace
}  // namespace kw
