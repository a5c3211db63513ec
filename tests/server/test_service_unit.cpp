// The systemd unit as a distribution ships it: installed by cmake --install beside the
// program, accepted by systemd's own checks, and hardened (systemd-analyze security).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "common/file_io.h"
#include "tests/support/test_support.h"

namespace kw::server::test {
namespace {

// The command's exit status and what it printed (both streams).
int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServiceUnit, InstalledBesideTheProgramAndHardened) {
  kw::test::TempDir dir;
  const std::string prefix = dir.File("usr");
  std::string output;
  ASSERT_EQ(RunCommand("\"" CMAKE_COMMAND "\" --install \"" KRONWEL_BUILD "\" --prefix \"" + prefix + "\"",
                output),
            0)
      << output;
  const std::string unit = prefix + "/lib/systemd/system/orvclockd.service";
  ASSERT_TRUE(std::filesystem::exists(prefix + "/bin/orvclockd")) << output;
  ASSERT_TRUE(std::filesystem::exists(unit)) << output;
  std::string sysusers;
  ASSERT_TRUE(ReadWholeFile(prefix + "/lib/sysusers.d/orvclockd.conf", sysusers));
  EXPECT_NE(sysusers.find("u orvclockd -"), std::string::npos);

  std::string text;
  ASSERT_TRUE(ReadWholeFile(unit, text));
  EXPECT_NE(text.find("ExecStart=" + prefix + "/bin/orvclockd "), std::string::npos) << text;
  for (const char* line : {"User=orvclockd", "StateDirectory=orvclockd", "--publish /var/lib/orvclockd/www"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  EXPECT_EQ(RunCommand("systemd-analyze verify --man=no \"" + unit + "\"", output), 0) << output;
  // Exposure 2.0 or less on systemd's scale of 0 (safe) to 10.
  EXPECT_EQ(RunCommand("systemd-analyze security --offline=true --threshold=20 \"" + unit + "\"", output), 0)
      << output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(output, m, std::regex(R"(Overall exposure level for orvclockd\.service: (\d+\.\d))")))
      << output;
  RecordProperty("exposure", m[1].str());
}

}  // namespace
}  // namespace kw::server::test
