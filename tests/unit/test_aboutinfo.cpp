/*
 * Tests the About page's verdict on the running version against the latest published one: newer
 * available, up to date, running ahead of it, or no information. It also checks the survey link's
 * placeholders and the system name taken from an os-release file.
 */
#include "clock/options/u_aboutinfo.h"

#include <gtest/gtest.h>

#include "clock/engine/u_orvtime.h"
#include "platform/os_name.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

TEST(AboutInfo, VersionAgainstTheLatest) {
  TUpgradeInfo latest{2, 1, 41, 1, 2008, 6, 19, "http://example.org/dl"};
  AboutStatus s = AboutVersionStatus("2.1.40.512", latest);
  EXPECT_EQ(s.line1, "新しい Kronwel が存在します！");
  EXPECT_EQ(s.line2, "2008/6/19 に 2.1.41.1 が公開されました");
  EXPECT_TRUE(s.red && s.showDownload && s.enableDownload);

  latest = {2, 1, 40, 512, 2008, 6, 19, ""};
  s = AboutVersionStatus("2.1.40.512", latest);
  EXPECT_EQ(s.line1, "この Kronwel は最新ﾊﾞｰｼﾞｮﾝです");
  EXPECT_EQ(s.line2, "");
  EXPECT_FALSE(s.red || s.showDownload || s.enableDownload);

  // A running version above the published one is shown as a debug version, without a download
  // button.
  latest = {2, 1, 39, 900, 2008, 6, 19, "x"};
  s = AboutVersionStatus("2.1.40.512", latest);
  EXPECT_EQ(s.line1, "デバッグバージョン");
  EXPECT_EQ(s.line2, "2008/6/19 に 2.1.39.900 が公開されています");
  EXPECT_FALSE(s.red || s.showDownload);

  // An empty TUpgradeInfo counts as information that could not be fetched.
  s = AboutVersionStatus("2.1.40.512", TUpgradeInfo{});
  EXPECT_EQ(s.line1, "ｱｯﾌﾟｸﾞﾚｰﾄﾞ情報が取得できませんでした");
  EXPECT_TRUE(s.red);
  EXPECT_FALSE(s.showDownload || s.enableDownload);
}

TEST(AboutInfo, SurveyAddressAndSystemName) {
  EXPECT_EQ(SurveyAddress("http://q/?v=$VERSION$&os=$OS$&again=$OS$", "3.0.0.0", "Debian GNU/Linux 12 (bookworm)"),
            "http://q/?v=3.0.0.0&os=Debian GNU/Linux 12 (bookworm)&again=Debian GNU/Linux 12 (bookworm)");
  test::TempDir dir;
  test::WriteBytes(dir.File("os-release"), "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  EXPECT_EQ(WindowsName(dir.File("os-release")), "Debian GNU/Linux 12 (bookworm)");
  // Without PRETTY_NAME the NAME value is used; a missing file gives "Linux".
  test::WriteBytes(dir.File("os-release"), "NAME=Fedora\n");
  EXPECT_EQ(WindowsName(dir.File("os-release")), "Fedora");
  EXPECT_EQ(WindowsName(dir.File("none")), "Linux");
  EXPECT_FALSE(IsWindowsVista());
}

}  // namespace
}  // namespace kw
