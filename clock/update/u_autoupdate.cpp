/*
 * Checks for and carries out the program's self-update. Versions are compared as four numbers, and
 * the installed version is looked up in the uninstall list under env.winePrefix. AutoUpdate
 * fetches the installer address, downloads the installer to a dated file in the program folder and
 * checks an optional SHA-256 carried in the address. It then runs the installer and waits for it,
 * reporting to an UpdateProgress window and the log; every return from AutoUpdate hides that
 * window. UpdateNoticeClick is the user's entry point: it tries the automatic update first and
 * otherwise offers the download page.
 */
#include "clock/update/u_autoupdate.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "clock/engine/u_orvtime.h"
#include "common/file_io.h"
#include "common/log_sink.h"
#include "common/sha256.h"
#include "platform/user_notifier.h"
#include "platform/wine_prefix.h"

// posix_spawn is given this process's environment, so the installer inherits it.
extern char** environ;

namespace kw {

// The text is split on '.' or ',' into at most four numbers. A part that does not parse stays 0,
// as do missing parts, so "1.2" gives {1,2,0,0}.
std::array<int32_t, 4> ParseVersion(std::string_view text) {
  std::array<int32_t, 4> v{};
  for (size_t k = 0; k < v.size() && !text.empty(); ++k) {
    const size_t end = text.find_first_of(".,");
    const std::string_view part = text.substr(0, end);
    std::from_chars(part.data(), part.data() + part.size(), v[k]);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return v;
}

bool IsOutdated(const std::array<int32_t, 4>& own, const std::array<int32_t, 4>& latest) {
  // Because the numbers are compared as numbers, 1.10 counts as newer than 1.9, unlike a plain
  // text comparison.
  return own < latest;  // lexicographic: most significant number first
}
namespace {

constexpr int kInfoTimeoutMs = 10000;
constexpr int kDownloadTimeoutMs = 180000;
constexpr std::string_view kDigestMark = "#sha256=";

// Strips spaces, tabs, CR and LF from both ends.
std::string Trim(std::string s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  size_t start = 0;
  while (start < s.size() && blank(s[start])) ++start;
  return s.substr(start);
}

// The installer's address from the self-update information: the trimmed body, empty when
// there is none.
std::string InstallerAddress(const AutoUpdateEnv& env) {
  if (env.upgradeInfo2.empty()) return {};
  HttpRequest request;
  request.url = env.upgradeInfo2;
  request.readTimeoutMs = kInfoTimeoutMs;
  request.proxy = env.proxy;
  const HttpResponse answer = HttpGet(request);
  // A status other than 200 gives an empty address, which callers treat as no update. With no
  // information address set, the result is empty without any request.
  return answer.status == 200 ? Trim(answer.body) : std::string();
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string InstallerPath(const AutoUpdateEnv& env) {
  const DateTimeParts today = DecodeDateTime(env.clock.Now());
  char name[32];
  // The name holds the engine clock's date as zero-padded yyyymmdd, so there is one installer name
  // per calendar day.
  std::snprintf(name, sizeof name, "update_%4.4d%2.2d%2.2d.exe", today.year, today.month, today.day);
  return env.programFolder + "/" + name;
}

}  // namespace

std::string ExpectedInstallerVersion(const std::string& fileVersion) {
  int a = 0, b = 0, c = 0, d = 0;
  std::sscanf(fileVersion.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d);
  char text[48];
  std::snprintf(text, sizeof text, "%d.%02d.%04d", a, b, c);
  return text;
}

bool AutoUpdateAvailable(const AutoUpdateEnv& env) {
#ifndef KRONWEL_SELF_UPDATE
  (void)env;
  return false;
#else
  // Without KRONWEL_SELF_UPDATE the answer is always false. Otherwise an update is offered only
  // when some uninstall entry named with the program's prefix has exactly the expected version,
  // and the information address returns a non-empty body.
  env.log.WriteLog(":Start scan registry...\r");
  const std::string expected = ExpectedInstallerVersion(env.fileVersion);
  bool installed = false;
  for (const UninstallEntry& e : ReadUninstallList(env.winePrefix)) {
    const auto name = e.values.find("DisplayName");
    if (name == e.values.end() || !name->second.starts_with("Kronwel ")) continue;
    env.log.WriteLog(":Found Kronwel \r");
    const auto version = e.values.find("DisplayVersion");
    if (version != e.values.end() && version->second == expected) {
      env.log.WriteLog(":Found " + env.fileVersion + "\r");
      installed = true;
      break;
    }
  }
  // The network request comes last, so no request is made when no matching install entry exists.
  return installed && !InstallerAddress(env).empty();
#endif
}

bool AutoUpdate(const AutoUpdateEnv& env, UpdateProgress& progress) {
  LogSink& log = env.log;
  log.WriteLog(":Update Ready\r");
  progress.Show();
  log.WriteLog("最新版の情報を取得しています\r");
  // This is the shared failure ending: it shows the reason, beeps, keeps the message up for 3 s,
  // hides the window and returns false from AutoUpdate.
  const auto fail = [&](std::string_view detail) {
    progress.SetAction("アップデートに失敗しました", detail);
    progress.Beep();
    progress.Pause(3000);
    progress.Hide();
    return false;
  };
  std::string address = InstallerAddress(env);
  if (address.empty()) {
    log.WriteLog("アップデート情報の取得に失敗しました\r");
    return fail("Upgrade情報取得に失敗");
  }
  // "#sha256=<hex>" names the installer's digest; the fragment is not part of the address.
  std::string digest;
  // The mark is searched for in a lower-cased copy, so any letter case matches. Lower-casing keeps
  // the length, so the offset is also valid in the original. The digest is lower-cased before the
  // comparison below.
  if (const size_t mark = Lower(address).find(kDigestMark); mark != std::string::npos) {
    digest = Lower(address.substr(mark + kDigestMark.size()));
    address.erase(mark);
  }

  log.WriteLog("最新版をダウンロードしています\r");
  progress.SetAction("最新版をダウンロード中", "");
  progress.SetProgress(0, 100, "");
  const std::string installer = InstallerPath(env);
  std::error_code ec;
  // Any earlier file with today's name is removed first, so the existence check below only sees
  // this download.
  std::filesystem::remove(installer, ec);
  HttpRequest request;
  request.url = address;
  request.readTimeoutMs = kDownloadTimeoutMs;
  request.maxRedirects = 2;
  request.outputPath = installer;
  bool started = false;
  int64_t position = 0, maximum = 100;  // the bar as the last report left it
  request.progress = [&](int64_t received, int64_t total) {
    // The first report with a known total resets the bar to that total once.
    if (!started && total > 0) {
      started = true;
      progress.SetProgress(0, total, "ダウンロード中");
    }
    // A count beyond a known total puts the bar at 0 of that total, and an unknown total shows 0
    // of 100; neither shows a percentage. Otherwise, for example, 512 of 2048 bytes reads 25.0％.
    const bool known = total > 0 && received <= total;
    position = known ? received : 0;
    maximum = total > 0 ? total : 100;
    char status[64] = "ダウンロード中";
    if (known)
      std::snprintf(status, sizeof status, "ダウンロード中(%3.1f％)",
                    static_cast<double>(received) * 100.0 / static_cast<double>(total));
    progress.SetProgress(position, maximum, status);
    return true;
  };
  const HttpResponse answer = HttpGet(request);
  log.WriteLog("Download Response Code : " + std::to_string(answer.status) + "\r");
  // The transfer that began has ended, whatever it brought.
  if (started) progress.SetProgress(position, maximum, "ダウンロード完了");
  // Success needs HTTP 200 and the file on disk. When a digest was given, it must also match the
  // file's bytes.
  bool ok = answer.status == 200 && std::filesystem::exists(installer, ec);
  if (ok && !digest.empty()) {
    std::string bytes;
    ok = ReadWholeFile(installer, bytes) && Sha256Hex(bytes) == digest;
    if (!ok) log.WriteLog(">The downloaded installer does not match its SHA-256; it is not run\r");
  }
  if (!ok) {
    log.WriteLog("ダウンロード中にエラーが発生しました\r");
    // A failed or mismatching download is deleted before reporting the failure.
    std::filesystem::remove(installer, ec);
    return fail("ダウンロードエラー");
  }

  log.WriteLog("最新版をインストールしています\r");
  progress.SetAction("最新版をインストール中", "セットアップ処理中");
  // The window is hidden while the installer runs and shown again for one second only if the run
  // was detected.
  progress.Hide();
  // Gives the owner read, write and execute permission before the file is started.
  chmod(installer.c_str(), 0700);
  const int code = env.runAndWait(installer, {"/V\"/quiet /passive /norestart\""});
  // Any code other than -1 counts as having run, including a non-zero exit code. RunAndWait
  // returns -1 when spawning or waiting fails, or when the child does not exit normally.
  const bool ran = code != -1;
  if (ran) {
    log.WriteLog("セットアップの実行と終了を検知しました\r");
    progress.SetAction("Kronwelを再起動します", "セットアップ終了");
    progress.Show();
    progress.Pause(1000);
  }
  std::filesystem::remove(installer, ec);
  progress.Hide();
  return ran;
}

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // The wait is retried when a signal interrupts it; any other error gives -1.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void UpdateNoticeClick(std::string_view balloonTitle, const UpdateNoticeEnv& env) {
  // Clicks on balloons with any other title are ignored.
  if (balloonTitle != kUpdateSensorTitle) return;
  if (env.autoUpdateAvailable() &&
      env.notifier.Ask("ダウンロードとインストールをワンクリックで実行できる自動アップデートが利用可能です！\r\n\r\n今すぐアップデートしますか？",
                       NoticeKind::Warning, QuestionButtons::YesNo)) {
    // A successful automatic update restarts the program and returns. A failed update or a
    // declined question falls through to the download page.
    if (env.autoUpdate()) {
      env.restart();
      return;
    }
    env.notifier.ShowMessage("自動アップデートに失敗しました。", NoticeKind::Error);
  }
  TUpgradeInfo latest;
  env.getUpgradeInfo(latest);
  // With a page address, the user is asked once and the function returns either way. A web search
  // is offered only when the address is empty.
  if (!latest.Url.empty()) {
    if (env.notifier.Ask("配布元として公開されている、以下のURLをブラウザで開きます。\r\nよろしいですか？\r\n\r\n" + latest.Url,
                         NoticeKind::Confirmation, QuestionButtons::OkCancel))
      env.openUrl(latest.Url);
    return;
  }
  if (env.notifier.Ask("配布元サイトURLの取得に失敗しました。\r\n代替手段として検索サイト(google)を開きますか？",
                       NoticeKind::Confirmation, QuestionButtons::OkCancel))
    env.openUrl("https://www.google.com/search?hl=ja&q=Kronwel&lr=lang_ja");
}

}  // namespace kw
