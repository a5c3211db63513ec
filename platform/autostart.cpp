#include "platform/autostart.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "common/file_io.h"

namespace kw {
namespace {

// Exec= quoting of the desktop entry format: the path in double quotes, with the double
// quote, backquote, dollar sign and backslash escaped.
std::string QuoteExec(const std::string& path) {
  std::string q = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += "\\\\";
    q += c;
  }
  return q + "\"";
}

std::string AutostartFolder() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::string(x) + "/autostart";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/autostart";
  return {};
}

// The entry's name before it was named after the application id.
constexpr const char* kOldEntryName = "Kronwel.desktop";

// The key of the [Desktop Entry] group that switches the entry off when it has this value.
std::string SwitchedOffBy(const std::string& entry) {
  std::istringstream in(entry);
  bool group = false;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.starts_with("["))
      group = line == "[Desktop Entry]";
    else if (group && (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false"))
      return line;
  }
  return {};
}

}  // namespace

std::string AutostartEntryPath() {
  const std::string folder = AutostartFolder();
  return folder.empty() ? std::string() : folder + "/" KRONWEL_APP_ID ".desktop";
}

bool CreateStartupShortcut(const std::string& program, const std::string& folder, std::string* error) {
  const std::string path = AutostartEntryPath();
  if (path.empty()) {
    if (error) *error = "no home folder";
    return false;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // The entry under its old name keeps what the user made of it.
  const fs::path old = fs::path(path).parent_path() / kOldEntryName;
  if (!fs::exists(path, ec) && fs::exists(old, ec)) fs::rename(old, path, ec);
  std::string current;
  if (ReadWholeFile(path, current)) {
    if (const std::string off = SwitchedOffBy(current); !off.empty()) {
      if (error) *error = "switched off in the desktop's settings (" + off + " in " + path + "), so it stays off";
      return false;
    }
  }
  const std::string entry = "[Desktop Entry]\nType=Application\nName=Kronwel\nExec=" + QuoteExec(program) +
                            "\nPath=" + folder + "\nIcon=kronwel\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return WriteFileAtomically(path, entry, 0644, error);
}

bool DeleteStartupShortcut(std::string* error) {
  const std::string path = AutostartEntryPath();
  if (path.empty()) return true;
  std::error_code ec;
  for (const std::string& p : {path, AutostartFolder() + "/" + kOldEntryName}) {
    if (!std::filesystem::remove(p, ec) && ec) {
      if (error) *error = ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace kw
