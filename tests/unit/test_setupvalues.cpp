#include "clock/options/u_setupvalues.h"

#include <gtest/gtest.h>

#include "clock/settings/u_appinfos.h"

namespace kw {
namespace {

TEST(OptionValues, ClockDifference) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {-1.5, "1秒500ms 進んでいます"},
      {86400, "1日 遅れています"},
      {0, "誤差無し"},
      {0.0000001, "誤差無し"},
      {3723.004, "1時間2分3秒4ms 遅れています"},
      {-90061, "1日1時間1分1秒 進んでいます"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClockDifferenceText(c.seconds / 86400), c.text) << c.seconds;
}

TEST(OptionValues, CopiedOutAndBack) {
  TAppInfos a;
  a.CPath = "C:\\PELLUCID\\Orvane\\";
  a.AutoInterval = 3;  // a damaged file: the dialog starts within its range
  a.sc2K = 'L';
  a.sc2S = 2 | 1 | 8;
  bool logViewer = true;
  SetupValues v = SetupValuesFrom(a, logViewer);
  EXPECT_EQ(v.ClientProgram, "C:\\PELLUCID\\Orvane\\Orvane.exe");
  EXPECT_EQ(v.AutoInterval, kMinAutoInterval);
  EXPECT_TRUE(v.LogViewer);
  EXPECT_EQ(v.Hotkeys[1], (HotkeyPair{'L', 11}));

  // The radio switch reports a change only when it changed.
  EXPECT_FALSE(ApplySetupValues(v, a, logViewer));
  EXPECT_EQ(a.sc2S, 3);  // only Alt, Ctrl and Shift stay
  v.OrvRadiSensorSW = true;
  v.ClientProgram = "D:\\Games\\Orvane\\Orvane.exe";
  v.LogViewer = false;
  v.SkinName = "夜空";
  EXPECT_TRUE(ApplySetupValues(v, a, logViewer));
  EXPECT_FALSE(ApplySetupValues(v, a, logViewer));
  EXPECT_EQ(a.CPath, "D:\\Games\\Orvane\\");  // only the folder is kept
  EXPECT_FALSE(logViewer);
  EXPECT_EQ(a.CurrentSkinName, "夜空");

  EXPECT_EQ(FolderOfPath("Orvane.exe"), "");
  // The game path's browse dialog opens where the path lies in the Wine prefix.
  const struct {
    const char* program;
    const char* folder;
  } browse[] = {{"C:\\PELLUCID\\Orvane\\Orvane.exe", "/wine/drive_c/PELLUCID/Orvane/"},
                {"d:\\Games\\Orvane.exe", "/wine/dosdevices/d:/Games/"},
                {"/srv/games/drive_c/Orvane/Orvane.exe", "/srv/games/drive_c/Orvane/"},
                {"", "/wine/drive_c/"}};
  for (const auto& b : browse) EXPECT_EQ(ClientBrowseFolder(b.program, "/wine"), b.folder) << b.program;
  EXPECT_EQ(SkinIndex({"a", "b"}, "b"), 1);
  EXPECT_EQ(SkinIndex({"a", "b"}, "gone"), 0);
}

}  // namespace
}  // namespace kw
