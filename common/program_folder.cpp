/*
 * Picks the folder both programs keep their files in and, for the user's data folder, copies in
 * the installed data. CurrentProgramFolderEnv gathers the executable's folder and three
 * environment variables. ChooseFolder turns these into a folder and a fill flag, and both public
 * functions start from that choice. ResolveProgramFolder creates the folder and fills it;
 * FindProgramFolder only checks that it exists. Both return the folder without a trailing slash,
 * or an empty string with the error set.
 */
#include "common/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kw {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable reads as "", which ChooseFolder treats as not given.
  return v ? v : "";
}

// Copies what the installed data folder has and the user's folder lacks; never overwrites.
void FillFromInstalledData(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The relative part keeps the subfolders, so from/skins/a.bmp goes to to/skins/a.bmp.
    const fs::path target = to / fs::relative(it->path(), from, ec);
    if (it->is_directory(ec))
      fs::create_directories(target, ec);
    else if (!fs::exists(target, ec))
      fs::copy_file(it->path(), target, ec);
  }
}

// The folder the environment names, and whether it is the user's data folder, which the
// installed data fills.
struct Choice {
  fs::path folder;
  bool fill = false;
};

Choice ChooseFolder(const ProgramFolderEnv& env) {
  std::error_code ec;
  // KRONWEL_HOME is taken without checking that it exists, and its fill flag stays false.
  if (!env.kronwelHome.empty()) return {env.kronwelHome};
  if (!env.exeDir.empty() && fs::is_directory(fs::path(env.exeDir) / "skins", ec)) return {env.exeDir};
  // With XDG_DATA_HOME empty and HOME=/home/u, the folder is /home/u/.local/share/kronwel.
  fs::path folder = env.xdgDataHome.empty() ? fs::path(env.home) / ".local" / "share" : fs::path(env.xdgDataHome);
  return {folder / "kronwel", true};
}

std::string WithoutTrailingSlash(const fs::path& folder) {
  std::string s = folder.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

ProgramFolderEnv CurrentProgramFolderEnv() {
  ProgramFolderEnv env;
  std::error_code ec;
  // When the link cannot be read, exeDir is empty, which skips both the portable layout and the
  // fill.
  env.exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
  env.kronwelHome = Env("KRONWEL_HOME");
  env.xdgDataHome = Env("XDG_DATA_HOME");
  env.home = Env("HOME");
  return env;
}

std::string ResolveProgramFolder(const ProgramFolderEnv& env, std::string* error) {
  const Choice c = ChooseFolder(env);
  std::error_code ec;
  fs::create_directories(c.folder, ec);
  if (!fs::is_directory(c.folder, ec)) {
    if (error) *error = "cannot create the folder " + c.folder.string();
    return {};
  }
  if (c.fill && !env.exeDir.empty())
    FillFromInstalledData(fs::path(env.exeDir).parent_path() / "share" / "kronwel", c.folder);
  return WithoutTrailingSlash(c.folder);
}

std::string FindProgramFolder(const ProgramFolderEnv& env, std::string* error) {
  const Choice c = ChooseFolder(env);
  std::error_code ec;
  if (!fs::is_directory(c.folder, ec)) {
    if (error) *error = "there is no program folder " + c.folder.string();
    return {};
  }
  return WithoutTrailingSlash(c.folder);
}

}  // namespace kw
