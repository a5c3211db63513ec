/*
 * Routes each request to a page. Most published files are rendered from the store and cached in a
 * Cached slot until the store's generation or the slot key changes. The status file is cached per
 * second of the clock and the calendar per day. Remote updates go through RemoteUpdates and are
 * never cached. Named files are served straight from the files folder. Bind also fills in the base
 * URL that the published configuration points at when none was configured.
 */
#include "server/http_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/datetime.h"
#include "server/calendar.h"

namespace kw::server {
namespace {

constexpr const char* kText = "text/plain; charset=Shift_JIS";
constexpr const char* kHtml = "text/html; charset=Shift_JIS";
constexpr const char* kCalendar = "text/calendar; charset=utf-8";

// no-store keeps clocks and proxies from reusing an error or update answer.
PagePtr Plain(int status, const std::string& body, const Headers& headers = {}) {
  Headers h = headers;
  h.emplace_back("Cache-Control", "no-store");
  return std::make_shared<const Page>(status, body, kText, h);
}

// The Cache-Control value depends on which published path is served.
PagePtr Published(std::string_view path, const std::string& body, const char* type) {
  return std::make_shared<const Page>(200, body, type,
                                      Headers{{"Cache-Control", CacheControl(path)}});
}

PagePtr NotFound() {
  // One 404 page is built on first use and shared by every miss.
  static const PagePtr page = Plain(404, "404 Not Found\r\n");
  return page;
}

// The configuration files at their address + "." + the clock's product version (any version
// gets the same set).
int ConfigIndex(std::string_view path) {
  const char* paths[] = {kHttpCtrlPath, kUrlListPath, kMrListPath};
  for (int i = 0; i < 3; ++i) {
    const std::string_view p = paths[i];
    if (path.size() > p.size() + 1 && path.starts_with(p) && path[p.size()] == '.' &&
        path.substr(p.size() + 1).find_first_not_of(
            "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._-") ==
            std::string_view::npos)
      return i;
  }
  return -1;
}

}  // namespace

ClockServer::ClockServer(Store& store, const Clock& clock, ServerOptions options)
    : store_(store), clock_(clock), options_(std::move(options)),
      updates_(store, clock, options_.updates, options_.log),
      http_([this](const HttpRequest& r) { return Route(r); }, options_.http) {}

ClockServer::~ClockServer() { Stop(); }

int ClockServer::Bind(const std::string& host, int port, std::string* error) {
  std::string why;
  const int bound = http_.Bind(host, port, &why);
  if (bound < 0 && error) *error = why;
  if (bound > 0 && options_.publish.baseUrl.empty())
    options_.publish.baseUrl = "http://" +
                               (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                               ":" + std::to_string(bound);
  return bound;
}

bool ClockServer::Run() { return http_.Run(); }
void ClockServer::Stop() { http_.Stop(); }
void ClockServer::WaitUntilReady() { http_.WaitUntilReady(); }

template <class Render>
PagePtr ClockServer::FromCache(Cached& cache, int64_t slot, Render&& render) {
  // The generation is read before the lock, so a store change that happens during rendering leaves
  // a stale generation and the next request renders again.
  const uint64_t generation = store_.Generation();
  std::lock_guard lock(cache.mutex);
  if (!cache.page || cache.generation != generation || cache.slot != slot) {
    // Rendering runs under the cache's mutex, so concurrent requests for the same file wait for
    // one render instead of each doing it.
    cache.page = render();
    cache.generation = generation;
    cache.slot = slot;
  }
  return cache.page;
}

PagePtr ClockServer::File(const std::string& path) {
  // Only plain names below the folder: no way up, no hidden files.
  const std::string name = path.substr(std::string(kFilesPath).size() + 1);
  // Rejecting any ".." and any name part starting with "." keeps the path inside filesDir.
  if (name.empty() || name.find("..") != std::string::npos || name.starts_with('.') ||
      name.find("/.") != std::string::npos)
    return NotFound();
  const int fd = ::open((options_.filesDir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) return NotFound();
  // Directories and other non-regular files are refused after opening, which avoids a
  // check-then-open race.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return NotFound();
  }
  // The descriptor now belongs to the page and is closed when the page is destroyed.
  return std::make_shared<const Page>(200, fd, static_cast<uint64_t>(st.st_size),
                                      "application/octet-stream",
                                      Headers{{"Cache-Control", CacheControl(path)}});
}

PagePtr ClockServer::Route(const HttpRequest& r) {
  const std::string_view path = r.path;
  if (path == kSyncPath)
    return FromCache(sync_, 0, [&] { return Published(path, SyncPage(store_.Servers()), kHtml); });
  if (path == kStatusPath) {
    // Produced at the request, so it is never stale; the same copy serves a whole second.
    const int64_t nowMs = ToMs(clock_.Now());
    // The slot is the whole second, so a request at 12345678 ms and one at 12345999 ms share slot
    // 12345 and the same page.
    return FromCache(status_, nowMs / 1000, [&] {
      return Published(path, StatusFile(store_.Servers(), nowMs), kText);
    });
  }
  if (path == kMaintenancePath)
    return FromCache(maintenance_, 0, [&] {
      return Published(path, MaintenancePage(store_.GetMaintenance()), kText);
    });
  if (path == kVersionPath)
    return FromCache(version_, 0, [&] {
      const auto v = store_.GetVersion();
      return v ? Published(path, VersionFile(*v), kText) : Plain(404, "no version published\r\n");
    });
  if (path == kUpgradeInfoPath)
    return FromCache(upgrade_, 0, [&] {
      const auto v = store_.GetVersion();
      return v && !v->installer.empty() ? Published(path, v->installer + "\r\n", kText)
                                        : Plain(404, "no installer published\r\n");
    });
  if (const int i = ConfigIndex(path); i >= 0)
    return FromCache(config_[i], 0, [&] {
      // All three files are built together because the stamp depends on the whole set. Only the
      // requested one is served from this cache slot.
      const ConfigSet set = MakeConfigSet(store_.Servers(), options_.publish, ReadOperatorFiles(store_));
      const std::string* files[] = {&set.httpCtrl, &set.urlList, &set.mrList};
      return Published(kHttpCtrlPath, *files[i], kText);
    });
  if (path == kCalendarPath) {
    const int64_t nowMs = ToMs(clock_.Now());
    // A new day, or any store change, renders the feed again.
    return FromCache(calendar_, nowMs / kMsPerDay, [&] {
      return Published(path,
                       CalendarFeed(store_.GetMaintenance(), options_.zone, nowMs,
                                    HostOf(options_.publish.baseUrl)),
                       kCalendar);
    });
  }
  if (path == kUpdatePath) {
    if (r.method != "GET")  // HEAD changes nothing
      return Plain(405, "405 Method Not Allowed\r\n", {{"Allow", "GET"}});
    RemoteUpdates::Answer a = updates_.Handle(r);
    // The changed callback runs only when the update actually altered the store.
    if (a.changed && options_.changed) options_.changed();
    return Plain(a.status, a.body, a.headers);
  }
  // File serving is active only when a files folder is configured.
  if (!options_.filesDir.empty() && path.starts_with(std::string(kFilesPath) + "/"))
    return File(std::string(path));
  return NotFound();
}

}  // namespace kw::server
