// The real orvtime: it finds the program folder of an installed clock the way the clock does,
// writes nothing there, and --watch goes on until its reader goes away.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

// Every file under the folder with its last write time.
std::map<std::string, fs::file_time_type> Listing(const fs::path& folder) {
  std::map<std::string, fs::file_time_type> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) files[e.path().string()] = e.last_write_time();
  return files;
}

class OrvtimeApp : public ::testing::Test {
 protected:
  OrvtimeApp() {
    // Installed: <prefix>/bin/orvtime, the user's folder in the home's data folder.
    fs::create_directories(root / "usr" / "bin");
    fs::copy_file(ORVTIME, program);
    user = root / "home" / ".local" / "share" / "kronwel";
  }
  std::string Command(const std::string& args) const {
    return "env -u KRONWEL_HOME -u XDG_DATA_HOME HOME=" + (root / "home").string() + " " + program.string() + " " +
           args + " 2>&1";
  }
  // The exit status and the output.
  std::pair<int, std::string> Run(const std::string& args) const {
    FILE* p = popen(Command(args).c_str(), "r");
    std::string output;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int status = pclose(p);
    return {WEXITSTATUS(status), output};
  }
  void WriteUserFolder() {
    fs::create_directories(user);
    test::WriteWindowsFile((user / "httpctrl.cfg").string(),
                           "[ServerInfo]\nServers=1\n[ServerInfo1]\nServerName=ディアナ\nHTMLHead3=Diana:\n");
    test::WriteWindowsFile((user / "kronwel.ini").string(),
                           "[OrvTimeSystemCache]\nRealBaseY0=2026\nRealBaseM0=1\nRealBaseD0=1\nOrwBaseWeek0=2\n");
  }

  test::TempDir dir;
  fs::path root = dir.path();
  fs::path program = root / "usr" / "bin" / "orvtime";
  fs::path user;
};

TEST_F(OrvtimeApp, FindsTheInstalledClocksFolderAndWritesNothing) {
  auto [status, output] = Run("");
  EXPECT_EQ(status, 3);
  EXPECT_NE(output.find(user.string()), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(root / "home"));

  WriteUserFolder();
  const auto before = Listing(root);
  std::tie(status, output) = Run("");
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(output.starts_with("ディアナ ")) << output;
  EXPECT_EQ(output.size(), std::string("ディアナ 天の日 00:00\n").size()) << output;
  std::tie(status, output) = Run("--json");
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(output.starts_with("{\"text\": \"ディアナ ")) << output;
  EXPECT_EQ(Listing(root), before);

  fs::remove(user / "httpctrl.cfg");
  std::tie(status, output) = Run("");
  EXPECT_EQ(status, 4) << output;
}

TEST_F(OrvtimeApp, WatchEndsWhenItsReaderGoes) {
  WriteUserFolder();
  FILE* p = popen(Command("--watch").c_str(), "r");
  char line[256];
  // A game minute lasts 3.6 real seconds: a second line comes within that.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(fgets(line, sizeof line, p));
  const std::string first = line;
  ASSERT_TRUE(fgets(line, sizeof line, p));
  EXPECT_NE(first, line);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // pclose waits for the program, which ends at its next write.
  EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);
}

}  // namespace
}  // namespace kw
