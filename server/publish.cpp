/*
 * Renders every read-only resource in memory and mirrors it into a folder. PublishedFiles reads
 * the store once and renders each page. PublishTo compares each result with the copy on disk,
 * rewrites only what differs and deletes resources that have no bytes. Publisher serialises
 * publishing with its mutex and runs a watcher thread. That thread polls SQLite's data_version and
 * publishes again after a commit, or once refreshMs has passed.
 */
#include "server/publish.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "common/datetime.h"
#include "common/file_io.h"
#include "server/calendar.h"

namespace kw::server {

std::vector<PublishedFile> PublishedFiles(Store& store, const PublishOptions& options,
                                          const TimeZone& zone, int64_t nowMs) {
  const auto servers = store.Servers();
  const auto version = store.GetVersion();
  const Maintenance maintenance = store.GetMaintenance();
  const ConfigSet set = MakeConfigSet(servers, options, ReadOperatorFiles(store));
  const std::string suffix = std::string(".") + KRONWEL_VERSION;
  // Drops the leading "/" of an address constant, so "/sync.html" becomes "sync.html", relative to
  // the folder.
  auto at = [](const char* address) { return std::string(address + 1); };
  std::vector<PublishedFile> files;
  files.push_back({at(kSyncPath), SyncPage(servers)});
  files.push_back({at(kMaintenancePath), MaintenancePage(maintenance)});
  files.push_back({at(kStatusPath), StatusFile(servers, nowMs)});
  // With no stored version the file has no bytes, so PublishTo deletes any earlier copy.
  files.push_back({at(kVersionPath), version ? std::optional(VersionFile(*version)) : std::nullopt});
  files.push_back({at(kUpgradeInfoPath), version && !version->installer.empty()
                                             ? std::optional(version->installer + "\r\n")
                                             : std::nullopt});
  files.push_back(
      {at(kCalendarPath), CalendarFeed(maintenance, zone, nowMs, HostOf(options.baseUrl))});
  // The configuration files get "." and the build's version appended, so clocks of this build find
  // their own set.
  files.push_back({at(kUrlListPath) + suffix, set.urlList});
  files.push_back({at(kMrListPath) + suffix, set.mrList});
  files.push_back({at(kHttpCtrlPath) + suffix, set.httpCtrl});
  return files;
}

bool PublishTo(const std::string& folder, Store& store, const PublishOptions& options,
               const TimeZone& zone, int64_t nowMs, std::string* error) {
  std::error_code ec;
  // Creating folder/cfg also creates the folder itself, so the "cfg/..." paths below can be
  // written.
  std::filesystem::create_directories(folder + "/cfg", ec);
  // The comma expression stores the message and returns false. error is dereferenced without a
  // check, so callers must pass a non-null pointer.
  if (ec) return *error = folder + ": " + ec.message(), false;
  FileLock lock(folder + "/publish");
  if (!lock.locked()) return *error = folder + ": cannot lock for publishing", false;
  bool ok = true;
  // Only the first failure's message is kept; later failures just keep ok false, and the loop goes
  // on to the next file.
  auto fail = [&](const std::string& why) {
    if (ok) *error = why;
    ok = false;
  };
  for (const auto& f : PublishedFiles(store, options, zone, nowMs)) {
    const std::string path = folder + "/" + f.path;
    if (!f.bytes) {
      // A file that is already absent (ENOENT) counts as success.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail(path + ": " + std::strerror(errno));
      continue;
    }
    std::string old;
    // An unchanged file is skipped, so a periodic publish rewrites only what differs, such as the
    // status file whose time line moves.
    if (ReadWholeFile(path, old) && old == *f.bytes) continue;
    std::string why;
    if (!WriteFileAtomically(path, *f.bytes, 0644, &why)) fail(why);
  }
  return ok;
}

Publisher::Publisher(Store& store, const Clock& clock, std::string folder, PublishOptions options,
                     TimeZone zone, std::ostream& log)
    : store_(store), clock_(clock), folder_(std::move(folder)), options_(std::move(options)),
      zone_(std::move(zone)), log_(log) {}

Publisher::~Publisher() {
  {
    // stopping_ is set under the mutex so the watcher's wait predicate cannot miss it between
    // checking and sleeping.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  // The thread is joined before watchDb_ is closed, because its dataVersion closure still uses
  // that handle.
  if (watcher_.joinable()) watcher_.join();
  if (watchDb_) sqlite3_close(watchDb_);
}

bool Publisher::Publish() {
  // The mutex is held for the whole write, so a call from the server and one from the watcher
  // never run PublishTo at the same time.
  std::lock_guard lock(mutex_);
  std::string error;
  if (PublishTo(folder_, store_, options_, zone_, ToMs(clock_.Now()), &error)) return true;
  log_ << "publish: " << error << std::endl;
  return false;
}

bool Publisher::Watch(const std::string& dbPath, int intervalMs, int refreshMs) {
  if (sqlite3_open_v2(dbPath.c_str(), &watchDb_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return false;
  // data_version changes whenever another connection commits to the database.
  auto dataVersion = [this] {
    sqlite3_stmt* st = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(watchDb_, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
  };
  const int64_t first = dataVersion();
  if (first < 0) return false;
  watcher_ = std::thread([this, dataVersion, first, intervalMs, refreshMs] {
    int64_t seen = first;
    auto published = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    // wait_for returns true only once stopping_ is set, which ends the loop. Each timeout runs one
    // poll, and the mutex is released while waiting.
    while (!stop_.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return stopping_; })) {
      const int64_t now = dataVersion();
      const auto at = std::chrono::steady_clock::now();
      // With the defaults, polling happens every 250 ms. Without a commit, a publish still happens
      // once 30000 ms have passed since the last one.
      if (now == seen && at - published < std::chrono::milliseconds(refreshMs)) continue;
      seen = now;
      published = at;
      // Publish locks mutex_ itself and std::mutex is not recursive, so it must be released around
      // the call.
      lock.unlock();
      Publish();
      lock.lock();
    }
  });
  return true;
}

}  // namespace kw::server
