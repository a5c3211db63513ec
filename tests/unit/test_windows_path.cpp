// Windows file names found on Linux: "\" as a folder mark, letter case ignored only where the
// exact name is missing, relative names below the program's folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/windows_path.h"
#include "tests/support/test_support.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

TEST(WindowsPath, FindIgnoringCase) {
  TempDir dir;
  fs::create_directories(dir.File("Sound/Chime"));
  for (const char* name : {"Sound/Chime/Alarm.WAV", "beep.wav", "Beep.wav", "無音.wav"}) WriteBytes(dir.File(name), "x");
  struct Case {
    const char* name;
    const char* found;  // below dir
  } cases[] = {
      {"Sound/Chime/Alarm.WAV", "Sound/Chime/Alarm.WAV"},
      {"sound\\chime\\alarm.wav", "Sound/Chime/Alarm.WAV"},
      {"SOUND/./chime/ALARM.wav", "Sound/Chime/Alarm.WAV"},
      {"Sound/../Sound/chime/alarm.wav", "Sound/../Sound/Chime/Alarm.WAV"},
      {"beep.wav", "beep.wav"},  // the exact name before one that differs in case
      {"Beep.wav", "Beep.wav"},
      {"無音.wav", "無音.wav"},
      {"sound/gone.wav", "sound/gone.wav"},  // nothing matches: the name as given
      {"gone/alarm.wav", "gone/alarm.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindIgnoringCase(dir.path(), c.name), dir.File(c.found)) << c.name;
}

TEST(WindowsPath, RelativeNamesAreFoundInTheProgramFolderNotTheWorkingDirectory) {
  TempDir program, work;
  WriteBytes(program.File("無音.wav"), "x");
  WriteBytes(work.File("無音.wav"), "x");
  const fs::path before = fs::current_path();
  fs::current_path(work.path());
  EXPECT_EQ(ResolveInProgramFolder(program.path(), "無音.wav"), program.File("無音.wav"));
  EXPECT_EQ(ResolveInProgramFolder(program.path(), ".\\無音.WAV"), program.File("無音.wav"));
  fs::current_path(before);
  EXPECT_EQ(ResolveInProgramFolder(program.path(), work.File("無音.wav")), work.File("無音.wav"));
  EXPECT_EQ(ResolveInProgramFolder(program.path(), ""), "");
}

}  // namespace
}  // namespace kw
