// The Wine prefix: Windows paths inside it and the uninstall list of its registry file.
#include "platform/wine_prefix.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Drive C lands under drive_c in the prefix and any other letter under dosdevices as the
// lower-case letter and a colon; a name starting with "/" only has its backslashes turned into
// slashes, and a bare leading backslash counts as drive C. Spaces and trailing slashes stay as
// given.
TEST(WinePrefix, WindowsPathsInThePrefix) {
  const struct {
    const char* windows;
    // The expected path, built with the prefix "/p".
    const char* unix;
  } cases[] = {
      {"C:\\PELLUCID\\Orvane\\", "/p/drive_c/PELLUCID/Orvane/"},
      {"c:\\a b\\x.ini", "/p/drive_c/a b/x.ini"},
      {"D:\\Games\\", "/p/dosdevices/d:/Games/"},
      {"/home/u/Orvane\\", "/home/u/Orvane/"},
      {"\\", "/p/drive_c/"},
      {"\\Games\\", "/p/drive_c/Games/"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsToUnixPath(c.windows, "/p"), c.unix) << c.windows;
}

// Only keys one level under an Uninstall key count, the plain one and the Wow6432Node one alike;
// the deeper Sub key and the Run key are skipped even though they hold a DisplayName. The entry's
// name is the last key segment.
TEST(WinePrefix, UninstallListFromTheRegistryFile) {
  const std::string reg =
      "WINE REGISTRY Version 2\r\n#arch=win64\r\n\r\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\the orvane] 1700000000\r\n"
      "#time=1da\r\n\"DisplayName\"=\"The Orvane\"\r\n\"InstallLocation\"=\"C:\\\\Other\\\\\"\r\n\r\n"
      "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Orvane Online] 1700000000\r\n"
      "\"DisplayName\"=\"Orvane Online \\x65e5\\x672c\"\r\n\"InstallLocation\"=\"C:\\\\PELLUCID\\\\Orvane\"\r\n"
      "\"EstimatedSize\"=dword:00001000\r\n\"UninstallString\"=str(2):\"%ProgramFiles%\\\\u.exe\"\r\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Orvane Online\\\\Sub] 1\r\n"
      "\"DisplayName\"=\"not an entry\"\r\n"
      "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run] 1\r\n\"DisplayName\"=\"Orvane elsewhere\"\r\n";
  // The text has CRLF line ends, a header line, an "#arch" line and a "#time" line, all of which
  // the parse has to pass over.
  const auto list = ParseUninstallList(reg);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Orvane Online");  // sorted without regard to case
  // Doubled backslashes come back single and the \x escapes come back as the characters they stand
  // for.
  EXPECT_EQ(list[0].values.at("DisplayName"), "Orvane Online 日本");
  EXPECT_EQ(list[0].values.at("InstallLocation"), "C:\\PELLUCID\\Orvane");
  EXPECT_FALSE(list[0].values.contains("EstimatedSize"));    // not a plain string
  EXPECT_FALSE(list[0].values.contains("UninstallString"));  // an expandable string
  EXPECT_EQ(list[1].values.at("DisplayName"), "The Orvane");
  // ParseUninstallList takes the text and ReadUninstallList a file name; an empty name and a
  // missing file both give an empty list instead of an error.
  EXPECT_TRUE(ParseUninstallList("").empty());
  EXPECT_TRUE(ReadUninstallList("").empty());
  EXPECT_TRUE(ReadUninstallList("/nonexistent").empty());
}

}  // namespace
}  // namespace kw
