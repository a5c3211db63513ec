/*
 * Finds and works the game client that runs under Wine. Every function takes the client folder
 * (cpath), given as a Windows path ending in "\" or as a Linux path, together with the user's Wine
 * prefix, and ClientFile turns the pair into a Linux file path. FindClientPath searches the
 * default folders and the uninstall list, and TSelectedServer reads the server chosen in game.ini
 * but rereads it at most every 3 seconds. SetPasswordMemory edits the INI text line by line so
 * that every byte it does not touch stays the same. TogglePasswordMemory asks the user, then
 * writes that text back with the file's own permissions.
 */
#include "clock/client/u_gameclient.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "clock/engine/u_orvtime.h"
#include "common/file_io.h"
#include "common/ini_file.h"
#include "common/log_sink.h"
#include "common/windows_path.h"
#include "platform/user_notifier.h"
#include "platform/wine_prefix.h"

namespace kw {
namespace {

// The first default folder is checked before anything is logged. The second one is the fallback
// and the last resort.
constexpr const char* kFirstFolder = "C:\\PELLUCID\\Orvane\\";
constexpr const char* kSecondFolder = "C:\\Program Files\\BRIGHTWATER\\Orvane\\";
constexpr const char* kGameIni = "userdata\\game.ini";

void Log(LogSink* log, const std::string& line) {
  if (log) log->WriteLog(line);
}

// Only ASCII letters are raised to upper case; multibyte UTF-8 bytes stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A trailing CR is also dropped, so CRLF lines compare like LF lines.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameAscii(std::string_view a, std::string_view b) { return Upper(std::string(a)) == Upper(std::string(b)); }

// The key of an INI line "key=value", or empty.
std::string_view KeyOf(std::string_view line) {
  // "  Password = x" gives "Password". A line without "=" gives an empty key, which matches no key
  // name.
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(0, eq));
}

}  // namespace

std::string ClientFile(const std::string& cpath, std::string_view relative, const std::string& prefix) {
  std::string folder = WindowsToUnixPath(cpath, prefix);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return FindIgnoringCase(folder, std::string(relative));
}

std::string ClientWinePrefix(const std::string& cpath, const std::string& prefix) {
  // A Windows path always lies in the user's prefix.
  if (!cpath.starts_with('/')) return prefix;
  std::string path = cpath;
  std::replace(path.begin(), path.end(), '\\', '/');
  // Backslashes are turned into slashes first. "/home/u/games/drive_c/Orvane/" gives
  // "/home/u/games". A path that begins with "/drive_c/" has no folder above it, so the user's
  // prefix is used.
  const size_t drive = path.find("/drive_c/");
  return drive == std::string::npos || drive == 0 ? prefix : path.substr(0, drive);
}

bool ClientFolderHasClient(const std::string& cpath, const std::string& prefix) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ClientFile(cpath, kClientProgram, prefix), ec);
}

std::string FindClientPath(const std::string& prefix, LogSink* log) {
  if (ClientFolderHasClient(kFirstFolder, prefix)) return kFirstFolder;
  Log(log, "\003clRed");
  Log(log, "[はわわ]　クライアントが見つからないよぉ！\r");
  Log(log, "\003clBlack");
  Log(log, "クライアントを探してます...\r");
  std::string answer = kSecondFolder;
  // The uninstall list is read only when the second default folder lacks the client. The first
  // entry that matches wins; with no match, the second default folder is returned anyway.
  if (!ClientFolderHasClient(answer, prefix)) {
    for (const UninstallEntry& e : ReadUninstallList(prefix)) {
      const auto name = e.values.find("DisplayName");
      const auto location = e.values.find("InstallLocation");
      if (name == e.values.end() || !name->second.starts_with("Orvane") || location == e.values.end()) continue;
      answer = location->second;
      // A trailing backslash is added so the folder has the same form as the defaults.
      if (answer.empty() || answer.back() != '\\') answer += '\\';
      break;
    }
  }
  Log(log, ":Client Path \"" + answer + "\"\r");
  return answer;
}

int32_t TSelectedServer::Get(const TOrvTime& orv, const std::string& cpath, int32_t fserver,
                             const std::string& prefix) {
  const TDateTime now = orv.CurrentTime();
  // A call within 3000 ms of the last read returns the cached index. Reset sets readAt_ to 0,
  // which forces the next call to read the file.
  if (ToMs(now) <= ToMs(readAt_) + 3000) return index_;
  const std::string select = IniFile(ClientFile(cpath, kGameIni, prefix)).ReadString("server", "select", "");
  int32_t result = 0;
  if (!select.empty()) {
    // Names are compared case-insensitively. With duplicate names the last index wins, and an
    // unmatched name gives 0.
    for (int32_t i = 0; i < orv.ServerCount; ++i)
      if (Upper(select) == Upper(orv.ServerName(i))) result = i;
  } else if (fserver >= 0 && fserver < orv.ServerCount) {
    result = fserver;
  }
  index_ = result;
  readAt_ = now;
  return result;
}

std::string SetPasswordMemory(std::string_view ini, bool enable) {
  // CRLF is used when the text has any CRLF or has no newline at all (an empty text, for example),
  // and LF otherwise.
  const std::string eol = ini.find("\r\n") != std::string_view::npos || ini.find('\n') == std::string_view::npos ? "\r\n" : "\n";
  std::vector<std::string_view> lines;
  // Each line keeps its own "\n", so copying the lines rebuilds the input byte for byte.
  for (size_t start = 0; start < ini.size();) {
    size_t end = ini.find('\n', start);
    end = end == std::string_view::npos ? ini.size() : end + 1;
    lines.push_back(ini.substr(start, end - start));
    start = end;
  }
  std::string out;
  bool inUser = false, seenUser = false, written = false;
  const std::string setting = std::string("EnableSavePass=") + (enable ? "1" : "0");
  // Ends the [User] section: the setting goes in when the file did not have it.
  const auto closeUser = [&] {
    if (inUser && !written) {
      // Adds a line end first when the last line copied had none.
      if (!out.empty() && out.back() != '\n') out += eol;
      out += setting + eol;
      written = true;
    }
  };
  for (std::string_view line : lines) {
    // The text without its line end and blanks is used only for matching; the raw line is what
    // gets copied.
    const std::string_view text = TrimBlanks(line.substr(0, line.find('\n')));
    if (text.starts_with('[')) {
      closeUser();
      // The whole trimmed header is compared, so "[user]" matches but "[User] ;x" does not.
      inUser = SameAscii(text, "[User]");
      seenUser = seenUser || inUser;
      out += line;
      continue;
    }
    // Only the first EnableSavePass in [User] is rewritten; a later one falls through and is
    // copied unchanged.
    if (inUser && SameAscii(KeyOf(text), "EnableSavePass") && !written) {
      const size_t eq = line.find('=');
      const std::string_view rest = line.substr(eq + 1);
      const size_t lineEnd = rest.find_first_of("\r\n");
      // The key and its spacing up to "=" are kept, the value is replaced, and the old line end is
      // kept: "EnableSavePass = 0\r\n" becomes "EnableSavePass =1\r\n".
      out.append(line.substr(0, eq + 1)).append(enable ? "1" : "0");
      if (lineEnd != std::string_view::npos) out.append(rest.substr(lineEnd));
      written = true;
      continue;
    }
    // Password lines in [User] are dropped only when switching off.
    if (inUser && !enable && SameAscii(KeyOf(text), "Password")) continue;
    out += line;
  }
  // Closes a [User] section that runs to the end of the text.
  closeUser();
  // A text with no [User] at all gets the section and the setting appended at the end.
  if (!seenUser) {
    if (!out.empty() && out.back() != '\n') out += eol;
    out += "[User]" + eol + setting + eol;
  }
  return out;
}

void TogglePasswordMemory(const std::string& cpath, const std::string& prefix, UserNotifier& notifier,
                          LogSink* log) {
  const std::string path = ClientFile(cpath, kGameIni, prefix);
  std::string bytes;
  bool missing = false;
  // A file that cannot be read ends the call silently, before any question is asked.
  if (!ReadWholeFile(path, bytes, &missing)) return;
  // The value now in the file decides both the question and the new value, which is its opposite.
  const bool on = IniFile(path).ReadInteger("User", "EnableSavePass", 0) != 0;
  const bool yes = notifier.Ask(
      on ? "パスワード記憶機能を無効化しますか？\r\n\r\n設定ファイルに残っている暗号化されたパスワードデータも削除します。"
         : "パスワード記憶機能を有効化しますか？\r\n\r\n【警告】\r\nこの機能を有効にするとセキュリティレベルが下がります。\r\n"
           "このオプションの意味とリスクを把握していない場合は、絶対に有効化しないで下さい。",
      NoticeKind::Confirmation, QuestionButtons::YesNo);
  if (!yes) return;
  struct stat st {};
  // The file's own permission bits are kept; 0644 is used when stat fails.
  const unsigned mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  std::string error;
  if (!WriteFileAtomically(path, SetPasswordMemory(bytes, !on), mode, &error)) {
    Log(log, ">game.ini: " + error + "\r");
    notifier.ShowMessage(error, NoticeKind::Error);
    return;
  }
  notifier.ShowMessage("設定が変更されました。", NoticeKind::Information);
}

ClientLaunch ClientLaunchCommand(const std::string& cpath, const std::string& prefix) {
  // Wine gets the exe's Linux path as its argument and runs in the client folder as a Linux path,
  // with WINEPREFIX from ClientWinePrefix.
  return {"wine", {ClientFile(cpath, kClientProgram, prefix)}, WindowsToUnixPath(cpath, prefix),
          ClientWinePrefix(cpath, prefix)};
}

}  // namespace kw
