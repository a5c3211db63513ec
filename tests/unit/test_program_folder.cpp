/*
 * Checks the order in which the program folder is picked from a ProgramFolderEnv.
 * ResolveProgramFolder takes a set kronwelHome first and creates it. Next comes the executable's
 * folder when, as here, it holds a skins folder. Otherwise it uses a kronwel folder in the user's
 * data folder, filled from the shipped usr/share/kronwel without replacing the user's files.
 * FindProgramFolder follows the same order but creates and fills nothing, so it fails until the
 * folder exists.
 */
#include "common/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, ChosenInOrder) {
  test::TempDir dir;
  const fs::path root = dir.path();
  const fs::path portable = root / "portable";
  fs::create_directories(portable / "skins");
  const fs::path installed = root / "usr" / "bin";
  fs::create_directories(installed);
  fs::create_directories(root / "usr" / "share" / "kronwel" / "skins");
  test::WriteBytes((root / "usr" / "share" / "kronwel" / "skins" / "a.skn").string(), "shipped");
  test::WriteBytes((root / "usr" / "share" / "kronwel" / "eventsys.cfg").string(), "shipped");

  ProgramFolderEnv env;
  env.home = (root / "home").string();

  // The override wins although exeDir would qualify as portable, and it does not exist yet, so
  // resolving must create it.
  env.kronwelHome = (root / "home-override").string();
  env.exeDir = portable.string();
  EXPECT_EQ(ResolveProgramFolder(env), env.kronwelHome);
  EXPECT_TRUE(fs::is_directory(env.kronwelHome));

  // With the override empty, the folder beside the executable with its skins subfolder is chosen.
  env.kronwelHome.clear();
  EXPECT_EQ(ResolveProgramFolder(env), portable.string());

  // Installed: the user's data folder, filled without overwriting what the user has.
  env.exeDir = installed.string();
  const fs::path user = root / "home" / ".local" / "share" / "kronwel";
  fs::create_directories(user);
  // The user already has an eventsys.cfg, so only the missing skin is copied and "mine" stays.
  test::WriteBytes((user / "eventsys.cfg").string(), "mine");
  EXPECT_EQ(ResolveProgramFolder(env), user.string());
  EXPECT_EQ(test::ReadFile((user / "skins" / "a.skn").string()), "shipped");
  EXPECT_EQ(test::ReadFile((user / "eventsys.cfg").string()), "mine");

  // A set xdgDataHome replaces home/.local/share as the base of the user folder.
  env.xdgDataHome = (root / "xdg").string();
  EXPECT_EQ(ResolveProgramFolder(env), (root / "xdg" / "kronwel").string());
}

TEST(ProgramFolder, UncreatableFolderIsAnError) {
  test::TempDir dir;
  test::WriteBytes(dir.File("file"), "x");
  ProgramFolderEnv env;
  // The path lies under a regular file, so it cannot be created; the result is empty and the error
  // names the path.
  env.kronwelHome = dir.File("file") + "/sub";
  std::string error;
  EXPECT_EQ(ResolveProgramFolder(env, &error), "");
  EXPECT_NE(error.find("sub"), std::string::npos);
}

// A reader finds the same folder the clock would use, and creates or fills nothing.
TEST(ProgramFolder, FoundWithoutWriting) {
  test::TempDir dir;
  const fs::path root = dir.path();
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "usr" / "share" / "kronwel" / "skins");
  ProgramFolderEnv env;
  env.home = (root / "home").string();
  env.exeDir = (root / "usr" / "bin").string();
  std::string error;
  // The user folder does not exist yet, so finding fails with its path in the error, and home is
  // not created.
  EXPECT_EQ(FindProgramFolder(env, &error), "");
  EXPECT_NE(error.find("home/.local/share/kronwel"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(root / "home"));

  const std::string user = ResolveProgramFolder(env);
  EXPECT_EQ(FindProgramFolder(env), user);
  // A missing override gives an empty result even though the user folder exists; once created, it
  // is returned without the trailing slash.
  env.kronwelHome = (root / "elsewhere/").string();
  EXPECT_EQ(FindProgramFolder(env), "");
  fs::create_directories(env.kronwelHome);
  EXPECT_EQ(FindProgramFolder(env), (root / "elsewhere").string());
}

}  // namespace
}  // namespace kw
